#pragma once

#include "vcl/Properties.h"

#include <QByteArray>
#include <QString>

// Qt's string and byte types as stored property types: a layout's text is UTF-8, data its bytes.
namespace Vcl {

template <> struct TPropertyType<QString> {
    static constexpr TPropertyKind Kind = TPropertyKind::String;
    static QString From(const TStoredValue &value)
    {
        return QString::fromUtf8(value.Text.data(), qsizetype(value.Text.size()));
    }
};

template <> struct TPropertyType<QByteArray> {
    static constexpr TPropertyKind Kind = TPropertyKind::Data;
    static QByteArray From(const TStoredValue &value)
    {
        return QByteArray(value.Text.data(), qsizetype(value.Text.size()));
    }
};

} // namespace Vcl
