#include "vcl/Font.h"

#include "vcl/FontHeight.h"

#include <QFontDatabase>
#include <QFontMetrics>

#include <algorithm>

// The font on Qt: the stand-in faces and the stored height in Qt's terms.
namespace Vcl {

namespace {

// Faces to stand in where a stored face is not installed: the Japanese Windows faces.
void InstallFontSubstitutions()
{
    const QStringList proportionalGothic {QStringLiteral("IPAPGothic"),
        QStringLiteral("VL PGothic"), QStringLiteral("Noto Sans CJK JP"),
        QStringLiteral("Yu Gothic UI"), QStringLiteral("Meiryo UI"), QStringLiteral("sans-serif")};
    QFont::insertSubstitutions(QStringLiteral("ＭＳ Ｐゴシック"), proportionalGothic);
    QFont::insertSubstitutions(QStringLiteral("MS PGothic"), proportionalGothic);
}

// The stored face where it is installed, else the first installed face that stands in for it.
// Qt's own search for a face it does not have goes through the desktop's aliases and fallbacks,
// which costs more than the rest of the first frame's text together.
QString InstalledFace(const QString &name)
{
    const QStringList installed = QFontDatabase::families();
    const auto installedAs = [&](const QString &face) {
        return std::find_if(installed.cbegin(), installed.cend(),
            [&](const QString &family) { return family.compare(face, Qt::CaseInsensitive) == 0; });
    };
    if (installedAs(name) != installed.cend())
        return name;
    for (const QString &standIn : QFont::substitutes(name)) {
        if (const auto family = installedAs(standIn); family != installed.cend())
            return *family; // as the desktop spells it: Qt keeps substitutes in lower case
    }
    return name;
}

// The pixel size (Qt's em height, without internal leading) whose cell, ascent plus descent, is
// `cellHeight`, in the face's own proportions.
int PixelSizeForCell(QFont font, int cellHeight)
{
    constexpr int probe = 64; // large enough for the face's proportions, small enough to be cheap
    font.setPixelSize(probe);
    const int probeCell = QFontMetrics(font).height();
    if (probeCell <= 0)
        return cellHeight;
    return int(qMin(qRound64(double(cellHeight) * probe / probeCell), qint64(INT32_MAX)));
}

} // namespace

QFont TFont::ToQFont() const
{
    [[maybe_unused]] static const bool substituted = (InstallFontSubstitutions(), true);
    QFont font(InstalledFace(m_name));
    font.setBold(m_style.testFlag(fsBold));
    font.setItalic(m_style.testFlag(fsItalic));
    font.setUnderline(m_style.testFlag(fsUnderline));
    font.setStrikeOut(m_style.testFlag(fsStrikeOut));
    // Pixels as stored, no scaling to the screen's resolution. A negative height is the
    // character height, Qt's pixel size; a positive one the cell, which includes the leading.
    const TFontHeight asked = FontHeightFromStored(m_height);
    const int pixelSize = asked.IsCellHeight ? PixelSizeForCell(font, asked.Pixels) : asked.Pixels;
    font.setPixelSize(qMax(1, pixelSize));
    return font;
}

} // namespace Vcl
