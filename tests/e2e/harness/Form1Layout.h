#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

// What the window "Form1" looks like when it opens. Positions inside the scroll box count from
// the corner of its visible client area, inside the 2-pixel sunken edge.
namespace E2e::Form1Layout {

inline constexpr QSize clientSize(334, 192);
inline constexpr QPoint boxClientOrigin(2, 2);
inline constexpr QSize boxClientSize(330, 188);
inline constexpr QRect picture(64, 20, 153, 139);
inline constexpr QRect panel(22, 48, 115, 57);
// How wide a scroll bar is, whether one shows or not: the edges the visible area gets when it does.
inline constexpr int barExtent = 14;
// The panel's fill lies inside its one-pixel raised bevel.
inline constexpr int panelBevel = 1;
inline constexpr QRgb panelFill = qRgb(170, 214, 160);
// The picture's background, which fills its corners and most of its area.
inline constexpr QRgb pictureSilver = qRgb(192, 192, 192);

// The picture the program carries, read from its source in the tree, as RGB32.
QImage pictureImage();

} // namespace E2e::Form1Layout
