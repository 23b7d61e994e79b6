#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QCursor>
#include <QImage>
#include <QPoint>
#include <QString>

#include <optional>

// Windows cursor files (.cur), read the way LoadCursorFromFileW reads them: one image of the
// directory, chosen by size, with the hot spot its entry stores.
namespace Vcl {

struct DecodedCursor {
    QImage image;
    QPoint hotSpot;
};

// The largest file we accept. A cursor with every common size up to 256 x 256 at 32 bits
// (256, 128, 96, 64, 48, 32, 24, 16) takes about 370 KiB; 1 MiB leaves room for odd extra
// entries and still bounds what a hostile file can make us read.
inline constexpr qint64 MaxCursorFileSize = 1024 * 1024;

// Reads at most MaxCursorFileSize bytes from a regular file; nullopt for a missing file, a
// directory, a FIFO, a device, an unreadable file or one larger than the limit. Never blocks.
std::optional<QByteArray> ReadCursorFile(const QString &fileName);

// Parses the cursor directory, picks the entry that suits a preferredSize square (the largest image
// with neither side larger, else the smallest larger one; of equal sizes the deepest colour up to
// 32 bits, then the first listed) and decodes its image, a DIB or a PNG. nullopt for anything that
// is not a well-formed cursor image.
std::optional<DecodedCursor> DecodeCursor(QByteArrayView bytes, int preferredSize);

// The cursor in fileName, or nullopt when it cannot be loaded: the caller then shows the default
// arrow, silently. Needs a QGuiApplication.
std::optional<QCursor> LoadCursorFromFile(const QString &fileName);
inline std::optional<QCursor> LoadCursorFromFile(const char *fileName)
{
    return LoadCursorFromFile(QString::fromUtf8(fileName));
}

} // namespace Vcl
