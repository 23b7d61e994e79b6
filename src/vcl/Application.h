#pragma once

#include "ApplicationRun.h"
#include "Errors.h"
#include "Form.h"

#include <QIcon>
#include <QList>
#include <QPointer>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

class QApplication;

namespace Vcl {

class TScreen;
class TerminationSignals;

// The window state a launcher's show command asks for (ShowStateForShowCommand).
Qt::WindowState WindowStateForShowCommand(int showCommand);

// The application object: it opens the display, owns the Qt application and the screen object,
// creates the forms, runs the event loop and reports the errors that escape event handlers.
// There is one at a time, reachable as Vcl::Application.
//
// The program ends when the main form closes, on Terminate, on SIGTERM or SIGHUP, and when the
// session manager ends the session (whose request to end it is granted). Each way takes the same
// orderly end: the forms with their controls go first, then the screen object.
class TApplication {
public:
    using ErrorReporter = std::function<void(const QString &message)>;

    // Without a display to open the process ends here, with one line on stderr and exit code 1.
    TApplication(int &argc, char **argv);
    // With a Qt application made elsewhere, a test's, which it neither opens nor destroys.
    explicit TApplication(QApplication &existing);
    ~TApplication();
    TApplication(const TApplication &) = delete;
    TApplication &operator=(const TApplication &) = delete;

    // Runs the start-up hook, if one is installed.
    void Initialize();
    void SetStartupHook(std::function<void()> hook) { m_startupHook = std::move(hook); }

    // Every Qt top-level window carries its own taskbar entry, so this changes nothing on screen.
    bool MainFormOnTaskBar() const { return m_mainFormOnTaskBar; }
    void SetMainFormOnTaskBar(bool onTaskBar) { m_mainFormOnTaskBar = onTaskBar; }
    bool ShowMainForm() const { return m_showMainForm; }
    void SetShowMainForm(bool show) { m_showMainForm = show; }
    // MAINICON, or a null icon (the platform's default) where the program carries none. It is
    // decoded and given to every window at the first call or right after the main form's first
    // frame, whichever comes first: the first frame does not need it.
    QIcon Icon();
    TForm *MainForm() const { return m_mainForm; }

    // Creates a form of class T: stores it in ref, applies the layout named after the class,
    // runs OnCreate, creates its still hidden native window, and makes the first form the main
    // form. A layout that cannot be applied is reported, the half-built form destroyed, ref reset
    // to nullptr and the start failed: Run then shows nothing and the exit code is 1.
    template <class T> void CreateForm(T *&ref)
    {
        static_assert(std::is_base_of_v<TForm, T>, "CreateForm creates forms");
        if (m_run.StartFailed())
            return;
        ref = new T;
        BuildForm(ref, Published(*ref), [&ref] { ref = nullptr; });
    }

    // Shows the main form as the launcher asked and runs the event loop until Terminate.
    void Run();
    void Terminate();
    int ExitCode() const { return m_run.ExitCode(); }

    // Reports the exception being handled, unless it is EAbort.
    void HandleException();
    // Shows an error box by default; tests record the messages instead.
    void SetErrorReporter(ErrorReporter reporter) { m_errorReporter = std::move(reporter); }

private:
    TApplication(std::unique_ptr<QApplication> owned, QApplication *existing);
    // Applies the layout to a form just constructed and completes it; on failure destroys it,
    // after `forget` has reset the caller's reference.
    void BuildForm(
        TForm *form, const TPublishedObject &published, const std::function<void()> &forget);
    void CompleteCreation(TForm *form);
    void FailStart();
    void ShowMainFormAsLaunched();
    void DestroyFormsAndScreen();
    void ApplyIcon();

    std::unique_ptr<QApplication> m_core; // null when made elsewhere
    QMetaObject::Connection m_aboutToQuit;
    std::unique_ptr<TScreen> m_screen;
    std::unique_ptr<TerminationSignals> m_terminationSignals;
    QList<QPointer<TForm>> m_forms;
    QPointer<TForm> m_mainForm;
    std::optional<QIcon> m_icon;
    std::function<void()> m_startupHook;
    ErrorReporter m_errorReporter;
    bool m_mainFormOnTaskBar = false;
    bool m_showMainForm = true;
    TApplicationRun m_run;
};

// The one application object, from its construction to its destruction.
extern TApplication *Application;

} // namespace Vcl
