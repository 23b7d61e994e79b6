#pragma once

#include "FormInput.h"
#include "Unit1.h"

#include "vcl/Application.h"
#include "vcl/Screen.h"

#include <QApplication>
#include <QEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWindow>
#include <QtTest>

// The real main window, created by an application object as the program creates it and shown on
// the current (offscreen) platform, with real mouse input sent through its QWindow, so that events
// take Qt's own delivery path (implicit grab, hit-testing) before they reach the layer. The
// application object ends as the program's does: the form first, then the screen object.
class FormFixture : public QObject {
public:
    FormFixture()
    {
        // An error box would wait for a click no test sends.
        m_application.SetErrorReporter(
            [](const QString &message) { qWarning("%s", qPrintable(message)); });
        m_application.CreateForm(form);
        if (!form)
            qFatal("the form was not created");
        form->Show();
        if (!QTest::qWaitForWindowExposed(form->Handle()))
            qFatal("the form was not exposed");
        form->ScrollBox1->Handle()->installEventFilter(this);
    }

    QWindow *Window() const { return FormInput::window(*form); }
    QPoint ToWindow(QPoint clientPos) const { return FormInput::toWindow(*form, clientPos); }
    void Press(Qt::MouseButton button, QPoint clientPos)
    {
        m_pointer = ToWindow(clientPos);
        FormInput::press(*form, button, clientPos);
    }
    void Release(Qt::MouseButton button, QPoint clientPos)
    {
        m_pointer = ToWindow(clientPos);
        FormInput::release(*form, button, clientPos);
    }
    void Move(QPoint clientPos)
    {
        m_pointer = ToWindow(clientPos);
        FormInput::move(*form, clientPos);
    }
    // The button goes up over another window that took the pointer where it was: the form's window
    // never hears of it, and its next event shows the button up, as X reports once it has ended
    // the grab.
    void ReleaseElsewhere(Qt::MouseButton button) const
    {
        constexpr QPoint inside(5, 5);
        QWindow elsewhere;
        elsewhere.setGeometry(QRect(Window()->mapToGlobal(m_pointer) - inside, QSize(10, 10)));
        QTest::mouseRelease(&elsewhere, button, {}, inside);
    }
    void DoubleClick(QPoint clientPos)
    {
        m_pointer = ToWindow(clientPos);
        QTest::mouseDClick(Window(), Qt::LeftButton, {}, m_pointer);
    }
    // Where a scroll bar's thumb is drawn, in the bar's coordinates.
    static QRect ThumbRect(const QScrollBar *bar)
    {
        return PartRect(bar, QStyle::SC_ScrollBarSlider);
    }
    // Where a part of a scroll bar (an arrow, the thumb, the trough on either side) is drawn.
    static QRect PartRect(const QScrollBar *bar, QStyle::SubControl part)
    {
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = bar->orientation();
        if (bar->orientation() == Qt::Horizontal)
            option.state |= QStyle::State_Horizontal;
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = bar->sliderPosition();
        option.sliderValue = bar->value();
        option.singleStep = bar->singleStep();
        option.pageStep = bar->pageStep();
        option.subControls = QStyle::SC_All;
        return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar);
    }
    static QPoint At(const Vcl::TControl *control, int x, int y)
    {
        return FormInput::at(control, x, y);
    }

    // How often the scroll box was asked to paint at once.
    int immediateRepaints = 0;
    TForm1 *form = nullptr; // owned by the application object

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::UpdateRequest)
            ++immediateRepaints;
        return false;
    }

private:
    Vcl::TApplication m_application {*qApp};
    QPoint m_pointer; // in the window, where the fixture's last event put it
};
