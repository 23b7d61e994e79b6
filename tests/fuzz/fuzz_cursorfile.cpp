#include "vcl/CursorFile.h"

#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Feeds arbitrary bytes to the cursor decoder at the sizes a screen asks for, and checks what a
// caller relies on: a bounded image with the hot spot inside it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static int argc = 3;
    static char name[] = "fuzz_cursorfile";
    static char platformOption[] = "-platform";
    static char platform[] = "offscreen";
    static char *argv[] = {name, platformOption, platform, nullptr};
    static QGuiApplication application(argc, argv);

    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const int preferredSize : {16, 32, 48}) {
        const std::optional<Vcl::DecodedCursor> cursor = Vcl::DecodeCursor(bytes, preferredSize);
        if (!cursor)
            continue;
        const QRect bounds = cursor->image.rect();
        if (bounds.width() > 256 || bounds.height() > 256 || !bounds.contains(cursor->hotSpot))
            std::abort();
    }
    return 0;
}
