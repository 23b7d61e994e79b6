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

// The image sizes the directory lists, in its order; empty for anything but an icon directory.
// Only the directory is read: the images are read when a size is asked for.
QList<QSize> ListedSizes(QIODevice &device)
{
    if (!device.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = device.read(IconDirectoryHeaderSize);
    const std::optional<std::size_t> size = IconDirectorySize(bytes);
    if (!size)
        return {};
    bytes += device.read(qint64(*size) - bytes.size());
    const std::optional<TIconDirectory> directory = ReadIconDirectory(bytes);
    if (!directory || directory->Type != TIconDirectoryType::Icon)
        return {};
    QList<QSize> sizes;
    for (const TIconDirectoryEntry &entry : directory->Entries)
        sizes.append(QSize(entry.Width, entry.Height));
    return sizes;
}

// Where the icon file's bytes are read from, again for each image.
using DeviceOpener = std::function<std::unique_ptr<QIODevice>()>;

class IconFileEngine : public QIconEngine {
public:
    IconFileEngine(DeviceOpener open, const QList<QSize> &sizes)
        : m_open(std::move(open))
        , m_sizes(sizes)
    {
    }

    QIconEngine *clone() const override { return new IconFileEngine(m_open, m_sizes); }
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
        const std::unique_ptr<QIODevice> device = m_open();
        QImageReader reader(device.get(), "ico");
        QImage image;
        if (!reader.jumpToImage(Chosen(size)) || !reader.read(&image))
            return {};
        if (image.size() != size
            && (image.width() > size.width() || image.height() > size.height()))
            image = image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        return QPixmap::fromImage(std::move(image));
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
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
            if (better(m_sizes.at(i), m_sizes.at(best)))
                best = i;
        }
        return best;
    }

    DeviceOpener m_open;
    QList<QSize> m_sizes;
};

QIcon IconFromDevice(const DeviceOpener &open)
{
    const std::unique_ptr<QIODevice> device = open();
    const QList<QSize> sizes = ListedSizes(*device);
    return sizes.isEmpty() ? QIcon() : QIcon(new IconFileEngine(open, sizes));
}

} // namespace

QIcon IconFromFile(const QString &fileName)
{
    return IconFromDevice([fileName] { return std::make_unique<QFile>(fileName); });
}

QIcon IconFromBytes(std::span<const char> bytes)
{
    return IconFromDevice([bytes] {
        auto buffer = std::make_unique<QBuffer>();
        buffer->setData(QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size())));
        return buffer;
    });
}

} // namespace Vcl
