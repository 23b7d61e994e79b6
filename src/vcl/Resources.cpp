#include "Resources.h"

#include <string>

namespace Vcl {

std::optional<std::span<const char>> FindResource(std::string_view name)
{
    return ResourcePlatform().ResourceBytes(name);
}

std::optional<std::span<const char>> FindLayout(std::string_view className)
{
    // A name with a path of its own names no class; it must not reach another resource.
    if (className.empty() || className.find('/') != std::string_view::npos)
        return std::nullopt;
    return FindResource(std::string("layout/").append(className));
}

std::optional<std::span<const char>> FindMainIcon()
{
    return FindResource("icon/MAINICON");
}

} // namespace Vcl
