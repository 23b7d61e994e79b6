#pragma once

#include <optional>
#include <span>
#include <string_view>

// Resources carried in the executable, found by name.
namespace Vcl {

class IResourcePlatform {
public:
    // The bytes of the resource `name`, or nullopt when there is none: a path of parts separated
    // by '/', whose last part matches a resource's name, or that name without its extension,
    // without regard to ASCII case. The bytes stay valid as long as the program runs.
    virtual std::optional<std::span<const char>> ResourceBytes(std::string_view name) = 0;

protected:
    ~IResourcePlatform() = default;
};

// The platform's one implementation, defined by the platform's part of the layer.
IResourcePlatform &ResourcePlatform();

// The resource `name`, as IResourcePlatform::ResourceBytes finds it.
std::optional<std::span<const char>> FindResource(std::string_view name);

// The layout of the form class className: the resource of that name under layout/.
std::optional<std::span<const char>> FindLayout(std::string_view className);

// The program's icon, MAINICON, an icon file's bytes under icon/.
std::optional<std::span<const char>> FindMainIcon();

} // namespace Vcl
