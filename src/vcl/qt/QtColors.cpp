/*
 * Turns the core's colours into Qt's. SystemColorIndex decides the path: an index is looked up in
 * the application palette at each call, so a stored result does not follow a later palette change,
 * while other values are split into red, green and blue.
 */
#include "QtColors.h"

#include <QGuiApplication>
#include <QPalette>

namespace Vcl {

namespace {

// The Windows system colour indices we resolve, mapped onto the desktop palette.
QColor SystemColor(int index)
{
    const QPalette palette = QGuiApplication::palette();
    switch (index) {
    case 5:
        return palette.color(QPalette::Base);
    case 8:
        return palette.color(QPalette::WindowText);
    case 13:
        return palette.color(QPalette::Highlight);
    case 14:
        return palette.color(QPalette::HighlightedText);
    case 15:
        return palette.color(QPalette::Button);
    case 16:
        return palette.color(QPalette::Dark);
    case 18:
        return palette.color(QPalette::ButtonText);
    case 20:
        return palette.color(QPalette::Light);
    // An index without a case of its own also gets the window background.
    default:
        return palette.color(QPalette::Window);
    }
}

} // namespace

QColor ColorToQColor(TColor color)
{
    if (const std::optional<int> index = SystemColorIndex(color))
        return SystemColor(*index);
    const TRgb rgb = RgbOf(color);
    return QColor(rgb.red, rgb.green, rgb.blue);
}

} // namespace Vcl
