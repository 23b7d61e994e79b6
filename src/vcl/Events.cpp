#include "Events.h"

#include <QDebug>

namespace Vcl {

namespace {

void Warn(TObject *sender)
{
    qWarning() << "unhandled exception in an event handler of" << sender;
}

ExceptionHandler g_exceptionHandler = Warn;

} // namespace

void SetExceptionHandler(ExceptionHandler handler)
{
    g_exceptionHandler = handler ? handler : Warn;
}

void HandleException(TObject *sender)
{
    g_exceptionHandler(sender);
}

} // namespace Vcl
