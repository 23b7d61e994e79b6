/*
 * Makes a QIcon that loads its images from an icon file on demand. IconFromFile reads the listed
 * sizes once and hands them to an IconFileEngine, which chooses among them and decodes the chosen
 * image from the file when a pixmap is needed. Positions in m_sizes double as image numbers for
 * QImageReader, so the list must keep the directory's order without gaps. The file has to stay
 * readable for as long as the icon is used.
 */
#include "IconFile.h"

#include "IconDirectory.h"

#include <QFile>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>

#include <algorithm>

namespace Vcl {

namespace {

// The image sizes the directory lists, in its order; empty for anything but an icon directory.
// Only the directory is read: the images are read when a size is asked for.
QList<QSize> ListedSizes(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.read(IconDirectoryHeaderSize);
    const std::optional<std::size_t> size = IconDirectorySize(bytes);
    if (!size)
        return {};
    // The header's count tells how much is still to be read. A truncated file yields fewer bytes,
    // and ReadIconDirectory then returns nullopt.
    bytes += file.read(qint64(*size) - bytes.size());
    const std::optional<TIconDirectory> directory = ReadIconDirectory(bytes);
    if (!directory || directory->Type != TIconDirectoryType::Icon)
        return {};
    QList<QSize> sizes;
    for (const TIconDirectoryEntry &entry : directory->Entries)
        sizes.append(QSize(entry.Width, entry.Height));
    return sizes;
}

class IconFileEngine : public QIconEngine {
public:
    IconFileEngine(const QString &fileName, const QList<QSize> &sizes)
        : m_fileName(fileName)
        , m_sizes(sizes)
    {
    }

    // The copy takes over the known sizes, so the directory is not read again.
    QIconEngine *clone() const override { return new IconFileEngine(m_fileName, m_sizes); }
    QString key() const override { return QStringLiteral("Vcl::IconFileEngine"); }
    bool isNull() override { return m_sizes.isEmpty(); }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return m_sizes; }
    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        // The empty test comes first because Chosen returns 0 even for an empty list, where at(0)
        // would be out of range. The result is never larger than the request: a 48 x 48 image
        // asked for at 32 x 32 reports 32 x 32.
        return m_sizes.isEmpty() ? QSize() : m_sizes.at(Chosen(size)).boundedTo(size);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        if (m_sizes.isEmpty() || size.isEmpty())
            return {};
        QImageReader reader(m_fileName, "ico");
        QImage image;
        if (!reader.jumpToImage(Chosen(size)) || !reader.read(&image))
            return {};
        // Images are only ever shrunk here: 48 x 48 asked for at 32 x 24 becomes 24 x 24, while 16
        // x 16 is returned as it is.
        if (image.size() != size
            && (image.width() > size.width() || image.height() > size.height()))
            image = image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        return QPixmap::fromImage(std::move(image));
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        // Drawing into a rectangle stretches the pixmap to fill it, so a smaller image is enlarged
        // here.
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }

private:
    // The listed image that suits `size`: the smallest one at least as large, else the largest.
    qsizetype Chosen(QSize size) const
    {
        const auto covers
            = [&](QSize s) { return s.width() >= size.width() && s.height() >= size.height(); };
        const auto area = [](QSize s) { return qint64(s.width()) * s.height(); };
        const auto better = [&](QSize a, QSize b) {
            if (covers(a) != covers(b))
                return covers(a);
            return covers(a) ? area(a) < area(b) : area(a) > area(b);
        };
        qsizetype best = 0;
        for (qsizetype i = 1; i < m_sizes.size(); ++i) {
            // Only a strictly better image replaces the best so far, so of several with the same
            // size the first listed stays.
            if (better(m_sizes.at(i), m_sizes.at(best)))
                best = i;
        }
        return best;
    }

    QString m_fileName;
    QList<QSize> m_sizes;
};

} // namespace

QIcon IconFromFile(const QString &fileName)
{
    const QList<QSize> sizes = ListedSizes(fileName);
    // The QIcon takes ownership of the engine.
    return sizes.isEmpty() ? QIcon() : QIcon(new IconFileEngine(fileName, sizes));
}

} // namespace Vcl
