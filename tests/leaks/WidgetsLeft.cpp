// LeakSanitizer never reports a leaked widget: Qt's own tables keep it reachable. So whenever a
// Qt application object goes, every widget must be gone already, with the form that owned it.
#include <QApplication>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace {

void FailOnWidgetsLeft()
{
    const QWidgetList left = QApplication::allWidgets();
    if (left.isEmpty())
        return;
    std::fprintf(stderr, "%lld widget(s) outlived the application object:\n",
        static_cast<long long>(left.size()));
    for (const QWidget *widget : left) {
        std::fprintf(stderr, "  %s '%s'\n", widget->metaObject()->className(),
            qPrintable(widget->objectName()));
    }
    std::abort();
}

// Each application object runs its post routines once, as its destruction begins.
void WatchForWidgetsLeft()
{
    qAddPostRoutine(FailOnWidgetsLeft);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(WatchForWidgetsLeft)
