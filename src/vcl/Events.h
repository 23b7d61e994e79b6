#pragma once

#include "Published.h"
#include "Types.h"

#include <string_view>

namespace Vcl {

enum class BindResult { Bound, NoSuchEvent, NoSuchHandler, WrongParameters };

// Called with the sender when a handler lets an exception escape; the application object reports
// it.
using ExceptionHandler = void (*)(TObject *sender);
void SetExceptionHandler(ExceptionHandler handler);
void HandleException(TObject *sender);

// An event property: a method of the receiver (usually the form), found by name in the table of
// what its class publishes when the layout is applied and then called directly, without
// allocating.
template <typename... Args> class TEvent {
public:
    BindResult Bind(const TPublishedObject &receiver, std::string_view handlerName)
    {
        BindResult result = BindResult::NoSuchHandler;
        for (const TPublishedMethod &method : receiver.Class().Methods) {
            if (method.Name != handlerName)
                continue;
            const Code code = method.CodeFor<TObject *, Args...>();
            if (!code) {
                result = BindResult::WrongParameters;
                continue;
            }
            m_receiver = receiver.Instance();
            m_code = code;
            return BindResult::Bound;
        }
        return result;
    }

    explicit operator bool() const { return m_code != nullptr; }

    // Runs the handler and lets an exception it throws through, for a caller that must set
    // things right before the exception is reported; that caller keeps it out of the window
    // system.
    void Invoke(TObject *sender, Args... args) const
    {
        if (m_code)
            m_code(m_receiver, sender, args...);
    }

    // Runs the handler; an exception it lets escape goes to HandleException, never into the
    // window system's code.
    void operator()(TObject *sender, Args... args) const
    {
        try {
            Invoke(sender, args...);
        } catch (...) {
            HandleException(sender);
        }
    }

private:
    using Code = void (*)(void *, TObject *, Args...);

    void *m_receiver = nullptr;
    Code m_code = nullptr;
};

using TNotifyEvent = TEvent<>;
using TMouseEvent = TEvent<TMouseButton, TShiftState, int, int>;
using TMouseMoveEvent = TEvent<TShiftState, int, int>;

} // namespace Vcl
