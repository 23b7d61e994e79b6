#pragma once

#include "vcl/Bitmap.h"

#include <QImage>

namespace Vcl {

// The core's bitmap as an opaque Qt image; null when Qt cannot allocate it.
QImage BitmapToQImage(const TBitmapImage &bitmap);

} // namespace Vcl
