#pragma once

#include "FormInput.h"
#include "Unit1.h"

#include "vcl/LayoutReader.h"
#include "vcl/Screen.h"

#include <QEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWindow>
#include <QtTest>

#include <memory>

// The real main window built from its layout and shown on the current (offscreen) platform,
// with the screen object it needs and real mouse input sent through its QWindow, so that events
// take Qt's own delivery path (implicit grab, hit-testing) before they reach the layer.
class FormFixture : public QObject {
public:
    FormFixture()
    {
        form = std::make_unique<TForm1>();
        Vcl::ReadLayout(form.get(), Vcl::FindLayoutResource(QStringLiteral("TForm1")));
        form->DoCreate();
        form->Show();
        if (!QTest::qWaitForWindowExposed(form->Handle()))
            qFatal("the form was not exposed");
        form->ScrollBox1->Handle()->installEventFilter(this);
    }

    QWindow *Window() const { return FormInput::window(*form); }
    QPoint ToWindow(QPoint clientPos) const { return FormInput::toWindow(*form, clientPos); }
    void Press(Qt::MouseButton button, QPoint clientPos)
    {
        FormInput::press(*form, button, clientPos);
    }
    void Release(Qt::MouseButton button, QPoint clientPos)
    {
        FormInput::release(*form, button, clientPos);
    }
    void Move(QPoint clientPos) { FormInput::move(*form, clientPos); }
    // The button goes up where the window never hears of it (another window took the pointer):
    // the platform's next event shows it up, as X reports once it has ended the grab.
    static void ReleaseElsewhere(Qt::MouseButton button)
    {
        QTestPrivate::qtestMouseButtons.setFlag(button, false);
    }
    void DoubleClick(QPoint clientPos)
    {
        QTest::mouseDClick(Window(), Qt::LeftButton, {}, ToWindow(clientPos));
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
    std::unique_ptr<TForm1> form;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::UpdateRequest)
            ++immediateRepaints;
        return false;
    }

private:
    Vcl::TScreen m_screen;
};
