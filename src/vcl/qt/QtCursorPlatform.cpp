/*
 * Supplies the core's cursors as QCursor objects and shows one of them screen-wide. Standard ids
 * are looked up in a table of Qt shapes and decoded images become pixmaps with a hot spot; both
 * are wrapped by CursorHandle. The way back to a QCursor is an unchecked static_cast, so a cursor
 * passed in must be a TQtCursor.
 */
#include "vcl/qt/QtCursorPlatform.h"

#include "vcl/ScreenCursors.h"
#include "vcl/qt/QtCursorFile.h"

#include <QFile>
#include <QGuiApplication>
#include <QPixmap>

#include <array>

namespace Vcl {
namespace {

struct StandardCursor {
    TCursor id;
    Qt::CursorShape shape;
};

// Ids need not be contiguous or map to distinct shapes: -5 is absent and falls back to the arrow,
// while -13 and -18 share the forbidden sign.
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

// Qt offers no query for the platform's cursor size; 32 is what Windows uses for programs that
// are not scaled for the screen's resolution, like this one.
constexpr int screenCursorSize = 32;

class QtCursorPlatform final : public ICursorPlatform {
public:
    int CursorSize() const override { return screenCursorSize; }

    TCursorHandle StandardCursor(TCursor id) override
    {
        for (const auto &standard : standardCursors) {
            if (standard.id == id)
                return CursorHandle(QCursor(standard.shape));
        }
        return CursorHandle(QCursor(Qt::ArrowCursor));
    }

    TCursorHandle MakeCursor(const TCursorImage &image) override
    {
        const std::optional<DecodedCursor> cursor = CursorImageToQt(image);
        // A null handle tells the caller that the image could not be converted.
        if (!cursor)
            return nullptr;
        return CursorHandle(
            QCursor(QPixmap::fromImage(cursor->image), cursor->hotSpot.x(), cursor->hotSpot.y()));
    }

    // One entry on Qt's override stack stands for a screen cursor.
    void ShowScreenCursor(const TPlatformCursor *cursor) override
    {
        // Restoring only when an entry of ours is on the stack makes a repeated null harmless and
        // leaves other code's override alone.
        if (!cursor) {
            if (m_overriding)
                QGuiApplication::restoreOverrideCursor();
            m_overriding = false;
            return;
        }
        const QCursor &shown = static_cast<const TQtCursor *>(cursor)->Cursor();
        // Changing the top entry keeps the depth at one: showing A, then B, then null sets,
        // changes and restores, which leaves the stack as it was before A.
        if (m_overriding)
            QGuiApplication::changeOverrideCursor(shown);
        else
            QGuiApplication::setOverrideCursor(shown);
        m_overriding = true;
    }

private:
    bool m_overriding = false;
};

} // namespace

ICursorPlatform &CursorPlatform()
{
    static QtCursorPlatform platform;
    return platform;
}

TCursorHandle CursorHandle(QCursor cursor)
{
    return std::make_shared<const TQtCursor>(std::move(cursor));
}

QCursor ToQCursor(const TCursorHandle &cursor)
{
    return cursor ? static_cast<const TQtCursor &>(*cursor).Cursor() : QCursor(Qt::ArrowCursor);
}

std::optional<QCursor> LoadCursorFromFile(const QString &fileName)
{
    // The encoded name is a temporary that lives until this call returns.
    const TCursorHandle cursor = LoadCursorFromFile(QFile::encodeName(fileName).constData());
    if (!cursor)
        return std::nullopt;
    return ToQCursor(cursor);
}

} // namespace Vcl
