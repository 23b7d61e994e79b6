#include "Events.h"

#include "Control.h"

#include <QDebug>

namespace Vcl {

namespace {

void WarnAndCancelCapture(TObject *sender)
{
    SetCaptureControl(nullptr);
    qWarning() << "unhandled exception in an event handler of" << sender;
}

ExceptionHandler g_exceptionHandler = WarnAndCancelCapture;

} // namespace

void SetExceptionHandler(ExceptionHandler handler)
{
    g_exceptionHandler = handler ? handler : WarnAndCancelCapture;
}

void HandleException(TObject *sender)
{
    g_exceptionHandler(sender);
}

} // namespace Vcl
