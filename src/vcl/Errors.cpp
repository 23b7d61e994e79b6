/*
 * Rethrows a captured exception so that the catch clauses can sort it into silence, its own text
 * or a stock sentence.
 */
#include "Errors.h"

namespace Vcl {

std::optional<std::string> ExceptionMessage(std::exception_ptr error)
{
    const std::string unknown = "An error of an unknown kind occurred.";
    if (!error)
        return unknown;
    try {
        std::rethrow_exception(error);
    } catch (const EAbort &) {
        // EAbort is itself a std::exception, so this clause must stay ahead of the general one.
        return std::nullopt;
    } catch (const std::exception &exception) {
        const char *text = exception.what();
        return text && *text ? std::string(text) : unknown;
    } catch (...) {
        return unknown;
    }
}

} // namespace Vcl
