#include "Application.h"

#include "ApplicationPlatform.h"
#include "LayoutReader.h"
#include "Resources.h"
#include "Screen.h"
#include "qt/DisplayOpening.h"
#include "qt/IconFile.h"
#include "qt/TerminationSignals.h"

#include <QApplication>
#include <QWindow>

#include <optional>

namespace Vcl {

TApplication *Application = nullptr;

namespace {

// Runs `done` once from the event loop, after the window's first exposure has been painted.
class AfterFirstFrame : public QObject {
public:
    AfterFirstFrame(QWindow *window, std::function<void()> done)
        : QObject(window)
        , m_done(std::move(done))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow *>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            // Qt paints and flushes the exposure before the loop runs again.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_done();
                    deleteLater();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    std::function<void()> m_done;
};

// Installed only while the application object exists.
void ReportToApplication(TObject *)
{
    Application->HandleException();
}

} // namespace

Qt::WindowState WindowStateForShowCommand(int showCommand)
{
    switch (ShowStateForShowCommand(showCommand)) {
    case TShowState::Maximized:
        return Qt::WindowMaximized;
    case TShowState::MinimizedNoActivate:
        return Qt::WindowMinimized;
    case TShowState::Normal:
        break;
    }
    return Qt::WindowNoState;
}

TApplication::TApplication(int &argc, char **argv)
    : TApplication(OpenDisplay(argc, argv), nullptr)
{
}

TApplication::TApplication(QApplication &existing)
    : TApplication(nullptr, &existing)
{
}

TApplication::TApplication(std::unique_ptr<QApplication> owned, QApplication *existing)
    : m_core(std::move(owned))
    , m_screen(std::make_unique<TScreen>())
    , m_errorReporter([](const QString &message) {
        ApplicationPlatform().ShowErrorMessage(message.toUtf8().toStdString());
    })
{
    Application = this;
    // Wayland compositors take the window's name and icon from the desktop entry this names.
    QGuiApplication::setDesktopFileName(QStringLiteral(VCL_DESKTOP_FILE_NAME));
    // Only Terminate ends the loop: an error box closing while the main form is hidden must not.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    SetExceptionHandler(ReportToApplication);
    // Qt's advice for the session's end, where exec() may never return.
    QApplication *core = m_core ? m_core.get() : existing;
    m_aboutToQuit = QObject::connect(
        core, &QCoreApplication::aboutToQuit, core, [this] { DestroyFormsAndScreen(); });
    m_terminationSignals = std::make_unique<TerminationSignals>([this] { Terminate(); });
}

TApplication::~TApplication()
{
    DestroyFormsAndScreen();
    QObject::disconnect(m_aboutToQuit); // a Qt application made elsewhere outlives us
    m_terminationSignals.reset();
    SetExceptionHandler(nullptr);
    Application = nullptr;
    m_core.reset();
}

void TApplication::Initialize()
{
    if (m_startupHook)
        m_startupHook();
}

void TApplication::BuildForm(
    TForm *form, const TPublishedObject &published, const std::function<void()> &forget)
{
    const std::string_view className = published.Class().Name;
    try {
        ReadLayout(form, published,
            FindLayoutResource(QString::fromUtf8(className.data(), qsizetype(className.size()))));
    } catch (...) {
        forget();
        delete form;
        FailStart();
        return;
    }
    CompleteCreation(form);
}

void TApplication::CompleteCreation(TForm *form)
{
    m_forms.append(form);
    form->DoCreate();
    form->Handle()->winId();
    if (m_mainForm)
        return;
    m_mainForm = form;
    QObject::connect(form, &TForm::Closed, form, [this] { Terminate(); });
}

void TApplication::FailStart()
{
    m_run.FailStart();
    HandleException();
}

QIcon TApplication::Icon()
{
    ApplyIcon();
    return *m_icon;
}

void TApplication::ApplyIcon()
{
    if (m_icon)
        return;
    const std::optional<std::span<const char>> icon = FindMainIcon();
    m_icon = icon ? IconFromBytes(*icon) : QIcon();
    QGuiApplication::setWindowIcon(*m_icon); // every window without an icon of its own shows it
}

void TApplication::Run()
{
    // A signal that came while the program started ends it before anything is shown.
    if (TerminationSignals::Pending())
        Terminate();
    m_run.Run(!m_mainForm.isNull(), [this] {
        if (m_showMainForm) {
            if (QWindow *window = m_mainForm->Handle()->windowHandle())
                new AfterFirstFrame(window, [this] { ApplyIcon(); });
            ShowMainFormAsLaunched();
        } else {
            ApplyIcon();
        }
    });
}

void TApplication::ShowMainFormAsLaunched()
{
    QWidget *window = m_mainForm->Handle();
    const Qt::WindowState state
        = WindowStateForShowCommand(ApplicationPlatform().LauncherShowCommand());
    window->setAttribute(Qt::WA_ShowWithoutActivating, state == Qt::WindowMinimized);
    window->setWindowState(state);
    m_mainForm->Show();
}

void TApplication::Terminate()
{
    m_run.Terminate();
}

void TApplication::HandleException()
{
    if (const std::optional<std::string> message = ExceptionMessage(std::current_exception()))
        m_errorReporter(QString::fromStdString(*message));
}

void TApplication::DestroyFormsAndScreen()
{
    // Later forms may refer to earlier ones, so they go first; the main form is the earliest.
    while (!m_forms.isEmpty())
        delete m_forms.takeLast().data();
    m_screen.reset();
}

} // namespace Vcl
