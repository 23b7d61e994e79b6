/*
 * Splits a straight travel into evenly spread points.
 */
#include "Travel.h"

#include <cmath>

namespace E2e {

QList<QPoint> pathBetween(QPoint from, QPoint to, int step)
{
    const QPoint travel = to - from;
    const int longest = qMax(std::abs(travel.x()), std::abs(travel.y()));
    // Rounds up: a travel of 10,3 in steps of 4 gives 12 / 3 points, at 3,1 then 7,2 then 10,3.
    const int steps = qMax(1, (longest + step - 1) / step);
    QList<QPoint> points;
    for (int i = 1; i <= steps; ++i)
        points.append(from
            + QPoint(int(std::lround(double(travel.x()) * i / steps)),
                int(std::lround(double(travel.y()) * i / steps))));
    return points;
}

} // namespace E2e
