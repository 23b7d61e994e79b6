#pragma once

#include <functional>

namespace Vcl {

// The application's course from its start to its end, the same on every platform. A start that
// failed shows nothing and ends with exit code 1; Terminate before Run shows nothing and ends with
// 0; otherwise Run shows the main form and runs the platform's message loop until Terminate.
class TApplicationRun {
public:
    void FailStart();
    bool StartFailed() const { return m_startFailed; }
    // Ends the message loop, or, before Run, keeps it from starting.
    void Terminate();
    bool Terminated() const { return m_terminated; }
    // Calls show, then runs the message loop, unless the start failed, the application was
    // terminated or there is no main form.
    void Run(bool hasMainForm, const std::function<void()> &show);
    int ExitCode() const { return m_exitCode; }

private:
    bool m_startFailed = false;
    bool m_terminated = false;
    int m_exitCode = 0;
};

} // namespace Vcl
