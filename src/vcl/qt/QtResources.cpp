#include "vcl/Resources.h"

#include <QDir>
#include <QFileInfo>
#include <QResource>

#include <map>

// Resources on Qt: Qt's resource system, under :/.
namespace Vcl {
namespace {

class QtResourcePlatform final : public IResourcePlatform {
public:
    std::optional<std::span<const char>> ResourceBytes(std::string_view name) override
    {
        const QString path = QString::fromUtf8(name.data(), qsizetype(name.size()));
        const qsizetype slash = path.lastIndexOf(u'/');
        const QString directory = QStringLiteral(":/") + path.first(slash + 1);
        const QString wanted = path.sliced(slash + 1);
        // The name as it is first; a listing only where it is not.
        const QString exact = directory + wanted;
        if (QFileInfo(exact).isFile())
            return BytesOf(QResource(exact));
        for (const QFileInfo &entry : QDir(directory).entryInfoList(QDir::Files)) {
            if (entry.fileName().compare(wanted, Qt::CaseInsensitive) == 0
                || entry.completeBaseName().compare(wanted, Qt::CaseInsensitive) == 0) {
                QResource found(entry.filePath());
                if (found.isValid())
                    return BytesOf(found);
            }
        }
        return std::nullopt;
    }

private:
    // Stored uncompressed the bytes lie in the executable; a compressed resource is inflated once
    // and kept.
    std::span<const char> BytesOf(const QResource &resource)
    {
        if (resource.compressionAlgorithm() == QResource::NoCompression)
            return {reinterpret_cast<const char *>(resource.data()), std::size_t(resource.size())};
        auto kept = m_inflated.find(resource.absoluteFilePath());
        if (kept == m_inflated.end())
            kept = m_inflated.emplace(resource.absoluteFilePath(), resource.uncompressedData())
                       .first;
        return {kept->second.constData(), std::size_t(kept->second.size())};
    }

    // A node's bytes do not move when others are added.
    std::map<QString, QByteArray> m_inflated;
};

} // namespace

IResourcePlatform &ResourcePlatform()
{
    static QtResourcePlatform platform;
    return platform;
}

} // namespace Vcl
