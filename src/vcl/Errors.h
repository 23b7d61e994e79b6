#pragma once

#include <exception>
#include <optional>
#include <string>

namespace Vcl {

// The silent exception: it unwinds like any other but is never reported.
class EAbort : public std::exception {
public:
    const char *what() const noexcept override { return "Operation aborted"; }
};

// What to report of an exception: its own text, or, for one that has none or is of an unknown
// kind, a sentence that says so; nullopt for EAbort, which is never reported.
std::optional<std::string> ExceptionMessage(std::exception_ptr error);

} // namespace Vcl
