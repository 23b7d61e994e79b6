#pragma once

#include <QImage>
#include <QRect>

#include <optional>

namespace E2e {

// A screenshot of the program's client area, read in the scroll box's visible client
// coordinates: where a colour shows, where the picture and the panel lie.
class WindowShot {
public:
    explicit WindowShot(QImage client);

    const QImage &image() const { return m_image; }
    // The scroll box's client area at its full size, as when no scroll bar shows.
    QRect boxArea() const;
    QRgb boxPixel(QPoint boxPoint) const;
    // The smallest rectangle holding every pixel of exactly this colour inside the area; empty
    // when none shows.
    QRect boundsOf(QRgb colour, const QRect &area) const;
    int countOf(QRgb colour, const QRect &area) const;
    // The smallest rectangle holding every pixel inside the area that differs from the reference,
    // an image of the client area.
    QRect differenceFrom(const QImage &reference, const QRect &area) const;

    // Left and Top of the panel, from where its fill starts inside the bevel; nothing when its
    // top-left corner is out of sight.
    std::optional<QPoint> panelPosition() const;
    // Left and Top of the picture, from its silver corners: the top-left one, or where that is
    // cut off, the bottom-right one. Searched inside the area, which leaves out scroll bars.
    std::optional<QPoint> picturePosition(const QRect &area) const;

    // Saves the screenshot as a PNG in $E2E_SHOT_DIR, when that is set, for a person to look at.
    void keep(const QString &name) const;

private:
    QRect toImage(const QRect &boxRect) const;

    QImage m_image;
};

} // namespace E2e
