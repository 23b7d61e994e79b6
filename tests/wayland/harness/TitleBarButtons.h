#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QPair>

namespace Wayland {

// The boxes at the right end of a title bar, as the user sees them: runs of columns holding
// pixels clearly unlike the bar's own colour, at least three plain columns apart. The caption
// sits further left, in the middle of the bar; the outermost columns may be a frame's edge. Each
// run is its first and last column.
inline QList<QPair<int, int>> titleBarButtons(const QImage &bar)
{
    constexpr int buttonArea = 110;
    const QImage image = bar.convertToFormat(QImage::Format_RGB32);
    const int from = qMax(0, image.width() - buttonArea);
    const int top = 4;
    const int bottom = image.height() - 4;
    QHash<QRgb, int> counts;
    for (int y = top; y < bottom; ++y) {
        for (int x = from; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    }
    QRgb plain = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            plain = it.key();
        }
    }
    const auto unlike = [plain](QRgb colour) {
        return qAbs(qRed(colour) - qRed(plain)) + qAbs(qGreen(colour) - qGreen(plain))
            + qAbs(qBlue(colour) - qBlue(plain))
            > 90;
    };
    QList<QPair<int, int>> runs;
    int plainColumns = 0;
    for (int x = from; x < image.width() - 2; ++x) {
        bool marked = false;
        for (int y = top; y < bottom && !marked; ++y)
            marked = unlike(image.pixel(x, y));
        if (!marked) {
            ++plainColumns;
            continue;
        }
        if (!runs.isEmpty() && plainColumns < 3)
            runs.last().second = x;
        else
            runs.append({x, x});
        plainColumns = 0;
    }
    return runs;
}

} // namespace Wayland
