/*
 * Keeps the one process-wide function that is told of exceptions escaping from event handlers: a
 * warning on stderr until another is set.
 */
#include "Events.h"

#include "Component.h"

#include <cstdio>

namespace Vcl {

namespace {

void Warn(TObject *sender)
{
    const auto *component = ObjectCast<TComponent>(sender);
    std::fprintf(stderr, "unhandled exception in an event handler of %.*s '%s'\n",
        sender ? int(sender->ClassType().Name.size()) : 0,
        sender ? sender->ClassType().Name.data() : "", component ? component->Name().c_str() : "");
}

ExceptionHandler g_exceptionHandler = Warn;

} // namespace

void SetExceptionHandler(ExceptionHandler handler)
{
    // Null brings the warning back, so HandleException can call the pointer untested.
    g_exceptionHandler = handler ? handler : Warn;
}

void HandleException(TObject *sender)
{
    g_exceptionHandler(sender);
}

} // namespace Vcl
