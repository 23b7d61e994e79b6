/*
 * Turns the names a layout stores for enumerations and sets back into integers. SetFromString
 * splits the bracketed list and looks up each key through EnumFromString, so both accept the same
 * names, with or without the scope prefix.
 */
#include "Types.h"

#include <string>

namespace Vcl {

namespace {

constexpr std::string_view scope = "Vcl::";

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && IsSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace

std::optional<int> EnumFromString(std::span<const TEnumName> names, std::string_view text)
{
    if (text.starts_with(scope))
        text.remove_prefix(scope.size());
    // The match is exact and case-sensitive.
    for (const TEnumName &name : names) {
        if (name.Name == text)
            return name.Value;
    }
    return std::nullopt;
}

std::optional<int> SetFromString(std::span<const TEnumName> names, std::string_view text)
{
    // The size test comes first because front() and back() need a non-empty text.
    if (text.size() < 2 || text.front() != '[' || text.back() != ']')
        return std::nullopt;
    // Spaces are dropped first, wherever they are, as the stored form puts them after the commas.
    std::string keys;
    for (const char c : text.substr(1, text.size() - 2)) {
        if (c != ' ')
            keys += c;
    }
    if (keys.empty())
        return 0;
    int value = 0;
    std::string_view rest = keys;
    for (;;) {
        const std::size_t comma = rest.find(',');
        // "[fsBold, Vcl::fsItalic]" gives 1 | 2 = 3. Trimming removes tabs and line breaks left
        // around a key, and one unknown key rejects the whole set.
        const std::optional<int> flag = EnumFromString(names, Trimmed(rest.substr(0, comma)));
        if (!flag)
            return std::nullopt;
        value |= *flag;
        if (comma == std::string_view::npos)
            return value;
        rest.remove_prefix(comma + 1);
    }
}

} // namespace Vcl
