#pragma once

#include <QIcon>
#include <QString>

namespace Vcl {

// The icon in a Windows icon file (.ico), whose images are decoded when one is asked for and not
// kept: giving a window its icon takes each size once, and the 256 x 256 image alone holds 256 KiB.
// A null icon when the file cannot be read or its directory lists no image.
QIcon IconFromFile(const QString &fileName);

} // namespace Vcl
