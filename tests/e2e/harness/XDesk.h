#pragma once

#include "ScrollCases.h"
#include "Session.h"

namespace E2e {

// The X server's side of the shared cases: XTest's input, the window's pixels and the cursor as
// the server shows them, and the window unmapped, minimised and mapped by the test's own
// connection.
class XDesk : public ScrollDesk {
public:
    XDesk(Session &session, XDisplay &display);

    QPoint pointer() const override;
    void moveTo(QPoint boxPoint) override;
    void press(Button button) override;
    void release(Button button) override;
    void turn(Button wheel) override;
    WindowShot shot() override;
    CursorImage cursor() override;
    QByteArray changeWindow(Action action) override;
    bool windowShown() override;
    bool resizeClient(QSize size) override;
    void focus() override;
    void typeKey(Key key) override;

private:
    Session &m_session;
    XDisplay &m_display;
};

} // namespace E2e
