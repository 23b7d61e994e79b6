/*
 * Searches the class and then each base in turn, so a class's own entry hides a base's of the same
 * name.
 */
#include "Properties.h"

namespace Vcl {

const TPropertyInfo *FindProperty(const TClass &objectClass, std::string_view name)
{
    for (const TClass *c = &objectClass; c; c = c->Base) {
        if (!c->Properties)
            continue;
        for (const TPropertyInfo &property : c->Properties()) {
            if (property.Name == name)
                return &property;
        }
    }
    return nullptr;
}

} // namespace Vcl
