#pragma once

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QSize>

namespace E2e {

// The pointer's current image as the display server shows it. What a Wayland client sets is
// known from its requests only by size and hot spot: the image stays null there.
struct CursorImage {
    QSize size;
    QPoint hotSpot;
    QImage image;
    // The name of a cursor from a theme ("left_ptr", "top_left_corner"), which tells whose it is;
    // empty for one made from an image, and where the server does not say.
    QByteArray name;

    bool operator==(const CursorImage &) const = default;
};

} // namespace E2e
