/*
 * Reads the picture file afresh on each call; an unreadable one gives a null image.
 */
#include "Form1Layout.h"

namespace E2e::Form1Layout {

QImage pictureImage()
{
    return QImage(QStringLiteral(E2E_PICTURE)).convertToFormat(QImage::Format_RGB32);
}

} // namespace E2e::Form1Layout
