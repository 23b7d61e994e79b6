/*
 * Drags a label by remembering where inside it the button went down and, on each move, placing it
 * so that this point lies under the pointer again. The constructor builds the content widget with
 * both labels and hands it to the scroll area, which then owns it.
 */
#include "StraightforwardWindow.h"

#include <QMouseEvent>

void DraggableLabel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_grab = event->position().toPoint();
}

void DraggableLabel::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    // For a label at (22, 48) grabbed at (57, 28), a pointer at (60, 30) gives (82, 78) - (57, 28)
    // = (25, 50).
    move(mapToParent(event->position().toPoint()) - m_grab);
    QWidget *content = parentWidget();
    const QRect children = content->childrenRect();
    // QRect::right() and bottom() name the last pixel inside, hence the + 1: 216 gives a width of
    // 217.
    content->resize(children.right() + 1, children.bottom() + 1);
    update();
}

StraightforwardWindow::StraightforwardWindow(const std::optional<QString> &face)
{
    setWindowTitle(QStringLiteral("Form1"));
    resize(334, 192);
    if (face) {
        QFont font(*face);
        font.setPixelSize(12);
        setFont(font);
    }
    auto *content = new QWidget;
    m_picture = new DraggableLabel(content);
    m_picture->setPixmap(QPixmap(QStringLiteral(BENCH_PICTURE)));
    m_picture->setGeometry(64, 20, 153, 139);
    m_panel = new DraggableLabel(QStringLiteral("Panel1"), content);
    m_panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    m_panel->setAlignment(Qt::AlignCenter);
    m_panel->setAutoFillBackground(true);
    QPalette palette = m_panel->palette();
    palette.setColor(QPalette::Window, QColor(170, 214, 160));
    m_panel->setPalette(palette);
    m_panel->setGeometry(22, 48, 115, 57);
    content->resize(217, 159);
    setWidget(content);
}
