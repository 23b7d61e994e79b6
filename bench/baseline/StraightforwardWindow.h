#pragma once

#include <QLabel>
#include <QScrollArea>
#include <QString>

#include <optional>

// The drag written the plain Qt way, as the yardstick for the program: a scroll area whose content
// holds a picture label and a framed panel label, each moved with QWidget::move from its own
// mouseMoveEvent, the content resized to its children and update() called after each move. Given a
// face, the window's text is drawn in it at the program's 12 pixels, so that the face's own cost
// is told apart from the program's.
class DraggableLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QPoint m_grab;
};

class StraightforwardWindow : public QScrollArea {
public:
    explicit StraightforwardWindow(const std::optional<QString> &face = std::nullopt);

    DraggableLabel *picture() const { return m_picture; }
    DraggableLabel *panel() const { return m_panel; }

private:
    DraggableLabel *m_picture;
    DraggableLabel *m_panel;
};
