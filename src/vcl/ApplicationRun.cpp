/*
 * Two flags decide whether Run shows anything, and the platform's message loop supplies the exit
 * code once it returns.
 */
#include "ApplicationRun.h"

#include "ApplicationPlatform.h"

#include <cstdlib>

namespace Vcl {

void TApplicationRun::FailStart()
{
    m_startFailed = true;
    m_exitCode = EXIT_FAILURE;
}

void TApplicationRun::Terminate()
{
    // The flag stops a later Run; the call below ends a loop already running.
    m_terminated = true;
    ApplicationPlatform().QuitMessageLoop(EXIT_SUCCESS);
}

void TApplicationRun::Run(bool hasMainForm, const std::function<void()> &show)
{
    if (m_startFailed || m_terminated || !hasMainForm)
        return;
    show();
    m_exitCode = ApplicationPlatform().RunMessageLoop();
}

} // namespace Vcl
