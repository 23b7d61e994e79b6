// The program's whole life in one process, for valgrind's memcheck: the start through the
// application object, a drag of the panel and of the picture and a scroll by the horizontal bar,
// all through real mouse events on the window, then the close and the orderly end. Exits with 1
// when the program does not behave as expected, so that a run that took a wrong path fails too.
#include "FormInput.h"
#include "Unit1.h"

#include "vcl/Application.h"
#include "vcl/Screen.h"

#include <QApplication>
#include <QScrollBar>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <cstdio>

using namespace Vcl;

namespace {

int g_failures = 0;

void Expect(bool condition, const char *what)
{
    if (condition)
        return;
    ++g_failures;
    std::fprintf(stderr, "lifetime: expected %s\n", what);
}

// Presses the left button at (x, y) of the control's client area, moves the pointer by `travel`
// in a few steps and releases it there.
void Drag(const TControl *control, QPoint grab, QPoint travel)
{
    const QPoint start = FormInput::at(control, grab.x(), grab.y());
    FormInput::press(*Form1, Qt::LeftButton, start);
    Expect(Screen->Cursor() == DragCursor, "the drag cursor while dragging");
    constexpr int steps = 4;
    for (int step = 1; step <= steps; ++step)
        FormInput::move(*Form1, start + travel * step / steps);
    FormInput::release(*Form1, Qt::LeftButton, start + travel);
    Expect(Screen->Cursor() == crDefault, "the default cursor after the release");
}

void DragAndExpectMove(const TControl *control, QPoint grab, QPoint travel, const char *what)
{
    const QPoint before(control->Left(), control->Top());
    Drag(control, grab, travel);
    Expect(QPoint(control->Left(), control->Top()) == before + travel, what);
}

// A click on the bar's arrow at its far end scrolls the view to the right.
void ScrollRightByTheBar()
{
    QScrollBar *bar = Form1->ScrollBox1->HorzScrollBar()->Bar();
    const QPoint arrow = bar->mapTo(Form1->Handle(), QPoint(bar->width() - 3, bar->height() / 2));
    const int imageLeft = Form1->Image1->Left();
    QTest::mousePress(FormInput::window(*Form1), Qt::LeftButton, {}, arrow);
    QTest::mouseRelease(FormInput::window(*Form1), Qt::LeftButton, {}, arrow);
    const int position = Form1->ScrollBox1->HorzScrollBar()->Position();
    Expect(position > 0, "the view scrolled by the horizontal bar");
    Expect(Form1->Image1->Left() == imageLeft - position, "the picture moved with the view");
}

void Play()
{
    Expect(QTest::qWaitForWindowExposed(Form1->Handle()), "the window shown");
    Expect(Screen->HasCursor(DragCursor), "the drag cursor registered from the cursor file");
    DragAndExpectMove(Form1->Panel1, QPoint(10, 10), QPoint(30, 40), "the panel dragged");
    // Far enough to the right that the picture reaches past the visible area.
    DragAndExpectMove(Form1->Image1, QPoint(140, 8), QPoint(120, 10), "the picture dragged");
    Expect(Form1->ScrollBox1->HorzScrollBar()->IsScrollBarVisible(), "a horizontal bar");
    ScrollRightByTheBar();
    Form1->Close();
}

} // namespace

int main(int argc, char *argv[])
{
    TApplication application(argc, argv);
    application.SetErrorReporter([](const QString &message) {
        ++g_failures;
        std::fprintf(stderr, "lifetime: error reported: %s\n", qPrintable(message));
    });
    // Runs after the application object's own end of the loop has destroyed the forms.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] {
        Expect(QApplication::allWidgets().isEmpty(), "no widget left after the forms are gone");
    });
    Application->Initialize();
    Application->SetMainFormOnTaskBar(true);
    Application->CreateForm(Form1);
    QTimer::singleShot(0, qApp, Play);
    Application->Run();
    Expect(Application->ExitCode() == 0, "exit code 0 after the close");
    return g_failures == 0 ? 0 : 1;
}
