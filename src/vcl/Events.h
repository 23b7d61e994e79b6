#pragma once

#include "Types.h"

#include <QByteArrayView>
#include <QMetaMethod>
#include <QMetaType>
#include <QObject>

namespace Vcl {

enum class BindResult { Bound, NoSuchEvent, NoSuchHandler, WrongParameters };

// Called with the sender when a handler lets an exception escape; the application object reports
// it.
using ExceptionHandler = void (*)(TObject *sender);
void SetExceptionHandler(ExceptionHandler handler);
void HandleException(TObject *sender);

// An event property: a method of the receiver (usually the form), found by name through the
// meta-object system when the layout is applied and then called directly, without allocating.
template <typename... Args> class TEvent {
public:
    BindResult Bind(QObject *receiver, QByteArrayView handlerName)
    {
        const QMetaObject *meta = receiver->metaObject();
        BindResult result = BindResult::NoSuchHandler;
        for (int i = 0; i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            if (method.name() != handlerName)
                continue;
            if (!HasParameters(method)) {
                result = BindResult::WrongParameters;
                continue;
            }
            m_receiver = receiver;
            m_methodIndex = i;
            return BindResult::Bound;
        }
        return result;
    }

    void Clear()
    {
        m_receiver = nullptr;
        m_methodIndex = -1;
    }

    explicit operator bool() const { return m_receiver != nullptr; }

    // Runs the handler and lets an exception it throws through, for a caller that must set
    // things right before the exception is reported; that caller keeps it out of Qt.
    void Invoke(TObject *sender, Args... args) const
    {
        if (!m_receiver)
            return;
        void *argv[] = {nullptr, &sender, &args...};
        QMetaObject::metacall(m_receiver, QMetaObject::InvokeMetaMethod, m_methodIndex, argv);
    }

    // Runs the handler; an exception it lets escape goes to HandleException, never into Qt.
    void operator()(TObject *sender, Args... args) const
    {
        try {
            Invoke(sender, args...);
        } catch (...) {
            HandleException(sender);
        }
    }

private:
    static bool HasParameters(const QMetaMethod &method)
    {
        const QMetaType expected[]
            = {QMetaType::fromType<TObject *>(), QMetaType::fromType<Args>()...};
        if (method.parameterCount() != int(std::size(expected)))
            return false;
        for (int i = 0; i < method.parameterCount(); ++i) {
            if (method.parameterMetaType(i) != expected[i])
                return false;
        }
        return true;
    }

    QObject *m_receiver = nullptr;
    int m_methodIndex = -1;
};

using TNotifyEvent = TEvent<>;
using TMouseEvent = TEvent<TMouseButton, TShiftState, int, int>;
using TMouseMoveEvent = TEvent<TShiftState, int, int>;

} // namespace Vcl
