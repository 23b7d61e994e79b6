/*
 * Looks a field up by exact name in listed order; null means no match.
 */
#include "Published.h"

namespace Vcl {

const TPublishedField *TPublishedClass::FindField(std::string_view name) const
{
    for (const TPublishedField &field : Fields) {
        if (field.Name == name)
            return &field;
    }
    return nullptr;
}

} // namespace Vcl
