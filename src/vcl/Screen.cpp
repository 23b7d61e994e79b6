#include "Screen.h"

#include <QGuiApplication>

#include <array>

namespace Vcl {

TScreen *Screen = nullptr;

namespace {

struct StandardCursor {
    TCursor id;
    Qt::CursorShape shape;
};

constexpr std::array standardCursors {
    StandardCursor {-1, Qt::BlankCursor},
    StandardCursor {-2, Qt::ArrowCursor},
    StandardCursor {-3, Qt::CrossCursor},
    StandardCursor {-4, Qt::IBeamCursor},
    StandardCursor {-6, Qt::SizeBDiagCursor},
    StandardCursor {-7, Qt::SizeVerCursor},
    StandardCursor {-8, Qt::SizeFDiagCursor},
    StandardCursor {-9, Qt::SizeHorCursor},
    StandardCursor {-10, Qt::UpArrowCursor},
    StandardCursor {-11, Qt::WaitCursor},
    StandardCursor {-12, Qt::DragMoveCursor},
    StandardCursor {-13, Qt::ForbiddenCursor},
    StandardCursor {-14, Qt::SplitHCursor},
    StandardCursor {-15, Qt::SplitVCursor},
    StandardCursor {-18, Qt::ForbiddenCursor},
    StandardCursor {-19, Qt::BusyCursor},
    StandardCursor {-20, Qt::WhatsThisCursor},
    StandardCursor {-21, Qt::PointingHandCursor},
    StandardCursor {-22, Qt::SizeAllCursor},
};

} // namespace

TScreen::TScreen(QObject *parent)
    : QObject(parent)
{
    for (const StandardCursor &standard : standardCursors)
        m_cursors.emplace(standard.id, QCursor(standard.shape));
    Screen = this;
}

TScreen::~TScreen()
{
    SetCursor(crDefault);
    if (Screen == this)
        Screen = nullptr;
}

void TScreen::SetCursor(TCursor cursor)
{
    if (cursor == m_cursor)
        return;
    const TCursor previous = m_cursor;
    m_cursor = cursor;
    // One entry on Qt's override stack stands for a non-default screen cursor.
    if (cursor == crDefault)
        QGuiApplication::restoreOverrideCursor();
    else if (previous == crDefault)
        QGuiApplication::setOverrideCursor(Cursors(cursor));
    else
        QGuiApplication::changeOverrideCursor(Cursors(cursor));
}

void TScreen::SetCursors(TCursor id, std::optional<QCursor> cursor)
{
    if (cursor)
        m_cursors.insert_or_assign(id, *std::move(cursor));
    else
        m_cursors.erase(id);
}

QCursor TScreen::Cursors(TCursor id) const
{
    const auto entry = m_cursors.find(id);
    return entry != m_cursors.end() ? entry->second : QCursor(Qt::ArrowCursor);
}

} // namespace Vcl
