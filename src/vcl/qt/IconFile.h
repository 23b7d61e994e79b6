#pragma once

#include <QIcon>
#include <QString>

#include <span>

namespace Vcl {

// The icon in a Windows icon file (.ico), whose images are decoded when one is asked for and not
// kept: giving a window its icon takes each size once, and the 256 x 256 image alone holds 256 KiB.
// A null icon when the file cannot be read or its directory lists no image.
QIcon IconFromFile(const QString &fileName);
// The same of an icon file's bytes, which must outlive the icon: a resource's.
QIcon IconFromBytes(std::span<const char> bytes);

} // namespace Vcl
