/*
 * Stores the font's properties; each setter emits Changed, even for an unchanged value, and a form
 * applies its font again on that signal.
 */
#include "Font.h"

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

} // namespace Vcl
