#pragma once

#include <QList>
#include <QPoint>

namespace E2e {

// The points a travel from one point to another passes in steps of at most `step` pixels along
// each axis, its end included.
QList<QPoint> pathBetween(QPoint from, QPoint to, int step = 4);

} // namespace E2e
