/*
 * Builds icons that hold the directory of an icon file and decode an image anew for each pixmap. A
 * device opener, over a file or over bytes, is called once to list the entries and is then kept by
 * the engine, which opens a fresh device per pixmap. The size list, the choice of an image and the
 * index given to Qt's reader all count in directory order, so the entries must not be sorted or
 * filtered.
 */
#include "vcl/qt/IconFile.h"

#include "vcl/IconDirectory.h"

#include <QBuffer>
#include <QFile>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <functional>
#include <memory>

namespace Vcl {

namespace {

// The images the directory lists, in its order; empty for anything but an icon directory. Only
// the directory is read: the images are read when a size is asked for.
std::vector<TIconDirectoryEntry> ListedEntries(QIODevice &device)
{
    if (!device.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = device.read(IconDirectoryHeaderSize);
    const std::optional<std::size_t> size = IconDirectorySize(bytes);
    if (!size)
        return {};
    // The header alone tells how long the directory is, so the rest is read in a second step, less
    // the bytes already taken.
    bytes += device.read(qint64(*size) - bytes.size());
    const std::optional<TIconDirectory> directory = ReadIconDirectory(bytes);
    if (!directory || directory->Type != TIconDirectoryType::Icon)
        return {};
    return directory->Entries;
}

// Where the icon file's bytes are read from, again for each image.
using DeviceOpener = std::function<std::unique_ptr<QIODevice>()>;

class IconFileEngine : public QIconEngine {
public:
    IconFileEngine(DeviceOpener open, std::vector<TIconDirectoryEntry> entries)
        : m_open(std::move(open))
        , m_entries(std::move(entries))
    {
        // Parallel to m_entries, so an index from Chosen fits both lists.
        for (const TIconDirectoryEntry &entry : m_entries)
            m_sizes.append(QSize(entry.Width, entry.Height));
    }

    QIconEngine *clone() const override { return new IconFileEngine(m_open, m_entries); }
    QString key() const override { return QStringLiteral("Vcl::IconFileEngine"); }
    bool isNull() override { return m_sizes.isEmpty(); }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return m_sizes; }
    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        return m_sizes.isEmpty() ? QSize() : m_sizes.at(Chosen(size)).boundedTo(size);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        if (m_sizes.isEmpty() || size.isEmpty())
            return {};
        // Declared before the reader, which uses it until destroyed. The opener returns it
        // unopened and QImageReader opens it.
        const std::unique_ptr<QIODevice> device = m_open();
        QImageReader reader(device.get(), "ico");
        QImage image;
        if (!reader.jumpToImage(Chosen(size)) || !reader.read(&image))
            return {};
        // Images are only ever shrunk: for a request of 32 x 32, a 48 x 48 image is scaled down,
        // while a 16 x 16 one is returned as it is. This agrees with the bound in actualSize.
        if (image.size() != size
            && (image.width() > size.width() || image.height() > size.height()))
            image = image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        return QPixmap::fromImage(std::move(image));
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        // Drawing into the whole rectangle stretches a pixmap that came out smaller than it.
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }

private:
    // The listed image that suits `size`.
    qsizetype Chosen(QSize size) const
    {
        return qsizetype(ChooseIconEntry(m_entries, size.width(), size.height()));
    }

    DeviceOpener m_open;
    std::vector<TIconDirectoryEntry> m_entries;
    QList<QSize> m_sizes;
};

QIcon IconFromDevice(const DeviceOpener &open)
{
    const std::unique_ptr<QIODevice> device = open();
    std::vector<TIconDirectoryEntry> entries = ListedEntries(*device);
    return entries.empty() ? QIcon() : QIcon(new IconFileEngine(open, std::move(entries)));
}

} // namespace

QIcon IconFromFile(const QString &fileName)
{
    return IconFromDevice([fileName] { return std::make_unique<QFile>(fileName); });
}

QIcon IconFromBytes(std::span<const char> bytes)
{
    // Neither the lambda nor fromRawData copies the bytes: each buffer points into the caller's
    // memory.
    return IconFromDevice([bytes] {
        auto buffer = std::make_unique<QBuffer>();
        buffer->setData(QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size())));
        return buffer;
    });
}

} // namespace Vcl
