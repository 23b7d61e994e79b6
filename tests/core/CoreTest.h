#pragma once

// A small test runner for what builds without a toolkit: the layer's core and the Win32 platform.
// The same executable runs natively and, built with mingw-w64, under wine, so it needs nothing
// but the standard library. Cases are grouped into suites; a data case runs its body once per
// named row, and a failed check ends the row it is in, not the case.
//
//   CORE_TEST(suite, name) { CORE_COMPARE(1 + 1, 2); }
//   CORE_DATA_TEST(suite, name, Row, rowsFunction) { CORE_VERIFY(row.ok); }
//
// A row type has a `const char *name`. The runner prints one line per failure or skip and ends
// with "Totals: <n> passed, <n> failed, <n> skipped"; the exit code is the number of failures,
// at most 255.

#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace CoreTest {

// Arguments name=value on the command line; a missing one fails the current row.
std::string argument(std::string_view name);

// What ends a row early: a failed check or a skip.
struct RowEnd { };

void fail(const std::string &message, const char *file, int line);
[[noreturn]] void skip(const std::string &reason, const char *file, int line);

int registerCase(const char *suite, const char *name, std::function<void()> body);
// Runs one row of a data case; catches what ends it.
void runRow(const char *row, const std::function<void()> &body);

template <class T> std::string describe(const T &value)
{
    if constexpr (std::is_same_v<T, bool>) {
        return value ? "true" : "false";
    } else if constexpr (std::is_enum_v<T>) {
        return std::to_string(static_cast<long long>(value));
    } else if constexpr (std::is_pointer_v<T>) {
        std::ostringstream out;
        out << static_cast<const void *>(value);
        return out.str();
    } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view>) {
        return '"' + std::string(value) + '"';
    } else if constexpr (
        std::is_same_v<T,
            char> || std::is_same_v<T, unsigned char> || std::is_same_v<T, signed char>) {
        return std::to_string(int(value));
    } else if constexpr (std::is_integral_v<T> && std::is_unsigned_v<T> && sizeof(T) >= 4) {
        std::ostringstream out;
        out << value << " (0x" << std::hex << value << ')';
        return out.str();
    } else {
        std::ostringstream out;
        out << value;
        return out.str();
    }
}

inline std::string describe(const char *value)
{
    return describe(std::string_view(value));
}

template <class Actual, class Expected>
void compare(const Actual &actual, const Expected &expected, const char *actualText,
    const char *expectedText, const char *file, int line)
{
    if (actual == expected)
        return;
    fail(std::string("compared values differ\n   Actual   (") + actualText + "): "
            + describe(actual) + "\n   Expected (" + expectedText + "): " + describe(expected),
        file, line);
    throw RowEnd {};
}

template <class Row>
int registerDataCase(
    const char *suite, const char *name, std::vector<Row> (*rows)(), void (*body)(const Row &))
{
    return registerCase(suite, name, [rows, body] {
        for (const Row &row : rows())
            runRow(row.name, [&] { body(row); });
    });
}

} // namespace CoreTest

#define CORE_TEST(suite, name)                                                                     \
    static void suite##_##name();                                                                  \
    [[maybe_unused]] static const int suite##_##name##_registered                                  \
        = CoreTest::registerCase(#suite, #name, &suite##_##name);                                  \
    static void suite##_##name()

#define CORE_DATA_TEST(suite, name, Row, rows)                                                     \
    static void suite##_##name(const Row &row);                                                    \
    [[maybe_unused]] static const int suite##_##name##_registered                                  \
        = CoreTest::registerDataCase<Row>(#suite, #name, &rows, &suite##_##name);                  \
    static void suite##_##name([[maybe_unused]] const Row &row)

#define CORE_VERIFY(condition)                                                                     \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            CoreTest::fail("'" #condition "' returned false", __FILE__, __LINE__);                 \
            throw CoreTest::RowEnd {};                                                             \
        }                                                                                          \
    } while (false)

#define CORE_VERIFY2(condition, message)                                                           \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            CoreTest::fail(                                                                        \
                std::string("'" #condition "' returned false: ") + (message), __FILE__, __LINE__); \
            throw CoreTest::RowEnd {};                                                             \
        }                                                                                          \
    } while (false)

#define CORE_COMPARE(actual, expected)                                                             \
    CoreTest::compare((actual), (expected), #actual, #expected, __FILE__, __LINE__)

#define CORE_SKIP(reason) CoreTest::skip((reason), __FILE__, __LINE__)
