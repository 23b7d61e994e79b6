#pragma once

#include "vcl/Component.h"

#include <QString>
#include <QtTest>

#include <string>

// The layer's names are standard strings; the tests compare and print them as Qt's.
inline QString nameOf(const Vcl::TObject *object)
{
    const auto *component = Vcl::ObjectCast<Vcl::TComponent>(object);
    return component ? QString::fromStdString(component->Name()) : QString();
}

// A component of the owner by name, as the class it is expected to be.
template <class T> T *findComponent(const Vcl::TComponent &owner, const QString &name)
{
    return Vcl::ObjectCast<T>(owner.FindComponent(name.toStdString()));
}

inline bool operator==(const std::string &name, const QString &text)
{
    return QString::fromStdString(name) == text;
}

namespace QTest {
template <> inline char *toString(const std::string &text)
{
    return qstrdup(text.c_str());
}
} // namespace QTest
