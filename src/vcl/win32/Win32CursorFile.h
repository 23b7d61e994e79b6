#pragma once

#include "vcl/CursorFile.h"

#include <windows.h>

// Cursor files on Win32: the core reads and decodes them, as on every platform, so that a hostile
// file meets the same checks everywhere and the same entry is chosen; Win32 makes the cursor.
namespace Vcl::Win32 {

// The decoded image as a cursor with its hot spot: a DIB as a 32-bit colour bitmap with its
// alpha and a mask that is set where the image is transparent; a PNG through
// CreateIconFromResourceEx, which inflates it. nullptr when Win32 refuses it.
HCURSOR CursorFromImage(const TCursorImage &image);

// The cursor in fileName (UTF-8), at the size the system draws cursors; nullptr when the file is
// missing, unreadable or not a cursor, and the caller then shows the standard arrow. Reads the
// file once; never shows a message.
HCURSOR LoadCursorFromFile(const char *fileName);

} // namespace Vcl::Win32
