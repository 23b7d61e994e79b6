#pragma once

#include <QFrame>

namespace Vcl {

class TWinControl;

// The Qt widget behind a windowed control: its whole window, its client area, or both.
// It hands every event to its control first.
class ControlWidget : public QFrame {
public:
    enum Role { Window = 0x1, Client = 0x2 };
    ControlWidget(TWinControl *control, int roles, QWidget *parent = nullptr);

    TWinControl *Control() const { return m_control; }
    bool HasRole(Role role) const { return (m_roles & role) != 0; }
    // The control is going away: no more events reach it.
    void Detach() { m_control = nullptr; }

protected:
    bool event(QEvent *event) override;

private:
    TWinControl *m_control;
    int m_roles;
};

} // namespace Vcl
