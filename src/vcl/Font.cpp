#include "Font.h"

#include <cstdlib>

namespace Vcl {

TFont::TFont(QObject *parent)
    : QObject(parent)
{
}

void TFont::SetCharset(int charset)
{
    m_charset = charset;
    emit Changed();
}

void TFont::SetColor(TColor color)
{
    m_color = color;
    emit Changed();
}

void TFont::SetHeight(int height)
{
    m_height = height;
    emit Changed();
}

void TFont::SetName(const QString &name)
{
    m_name = name;
    emit Changed();
}

void TFont::SetStyle(TFontStyles style)
{
    m_style = style;
    emit Changed();
}

QFont TFont::ToQFont() const
{
    QFont font(m_name);
    // The pixel size stands as stored: no scaling to the screen's resolution.
    font.setPixelSize(qMax(1, m_height == INT32_MIN ? 1 : std::abs(m_height)));
    font.setBold(m_style.testFlag(fsBold));
    font.setItalic(m_style.testFlag(fsItalic));
    font.setUnderline(m_style.testFlag(fsUnderline));
    font.setStrikeOut(m_style.testFlag(fsStrikeOut));
    return font;
}

void InstallFontSubstitutions()
{
    const QStringList proportionalGothic {QStringLiteral("IPAPGothic"),
        QStringLiteral("VL PGothic"), QStringLiteral("Noto Sans CJK JP"),
        QStringLiteral("Yu Gothic UI"), QStringLiteral("Meiryo UI"), QStringLiteral("sans-serif")};
    QFont::insertSubstitutions(QStringLiteral("ＭＳ Ｐゴシック"), proportionalGothic);
    QFont::insertSubstitutions(QStringLiteral("MS PGothic"), proportionalGothic);
}

} // namespace Vcl
