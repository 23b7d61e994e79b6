#pragma once

#include "CursorFile.h"
#include "Types.h"

#include <memory>

// What the screen object needs of a window system's cursors.
namespace Vcl {

inline constexpr TCursor crArrow = -2;

// A cursor as the window system holds it; each platform derives its own.
class TPlatformCursor {
public:
    virtual ~TPlatformCursor() = default;
};

// Shared: the screen's table and whoever registered it may both hold one.
using TCursorHandle = std::shared_ptr<const TPlatformCursor>;

class ICursorPlatform {
public:
    // The side of the square the window system's cursors have; a cursor file's image is chosen
    // for it.
    virtual int CursorSize() const = 0;
    // The window system's cursor for a standard identifier (one of StandardCursorIds); never null.
    virtual TCursorHandle StandardCursor(TCursor id) = 0;
    // The cursor showing a decoded image, or null when the platform cannot make it.
    virtual TCursorHandle MakeCursor(const TCursorImage &image) = 0;
    // Shows `cursor` over every window of the program, or, for null, lets each window show its
    // own again.
    virtual void ShowScreenCursor(const TPlatformCursor *cursor) = 0;

protected:
    ~ICursorPlatform() = default;
};

// The platform's one implementation, defined by the platform's part of the layer.
ICursorPlatform &CursorPlatform();

} // namespace Vcl
