#pragma once

#include "vcl/Colors.h"

#include <QColor>
#include <QMetaType>
#include <QString>

namespace Vcl {

// A system colour from the desktop's palette, a plain one as it stands.
QColor ColorToQColor(TColor color);

inline std::optional<TColor> ColorFromString(const QString &text)
{
    const std::string utf8 = text.toStdString();
    return ColorFromString(std::string_view(utf8));
}

} // namespace Vcl

Q_DECLARE_METATYPE(Vcl::TColor)
