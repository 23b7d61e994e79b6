#include "vcl/Bitmap.h"
#include "vcl/qt/QtCursorFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// A bitmap within its limits, opaque throughout, with no more pixels than its bits can hold: eight
// to a byte at one bit per pixel.
void CheckBitmap(std::span<const char> bytes)
{
    const std::optional<Vcl::TBitmapImage> bitmap = Vcl::DecodeBitmapFile(bytes);
    if (!bitmap)
        return;
    const bool bounded = bitmap->Width >= 1 && bitmap->Width <= Vcl::MaxBitmapSide
        && bitmap->Height >= 1 && bitmap->Height <= Vcl::MaxBitmapSide
        && bitmap->Pixels.size() <= 8 * bytes.size();
    const bool complete
        = bitmap->Pixels.size() == std::size_t(bitmap->Width) * std::size_t(bitmap->Height);
    if (!bounded || !complete)
        std::abort();
    for (const std::uint32_t pixel : bitmap->Pixels) {
        if (pixel >> 24 != 0xff)
            std::abort();
    }
}

} // namespace

// Feeds arbitrary bytes to the cursor decoder at the sizes a screen asks for, and checks what a
// caller relies on: a bounded image with the hot spot inside it. DIBs are decoded by the core
// alone; a PNG goes on to Qt's reader, as the program hands it on. The same bytes go to the
// bitmap-file decoder, which shares the DIB decoding.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::span<const char> bytes(reinterpret_cast<const char *>(data), size);
    CheckBitmap(bytes);
    for (const int preferredSize : {16, 32, 48}) {
        const std::optional<Vcl::TCursorImage> image = Vcl::DecodeCursorFile(bytes, preferredSize);
        if (!image)
            continue;
        const bool bounded = image->Width >= 1 && image->Width <= 256 && image->Height >= 1
            && image->Height <= 256;
        const bool hotSpotInside = image->HotSpotX >= 0 && image->HotSpotX < image->Width
            && image->HotSpotY >= 0 && image->HotSpotY < image->Height;
        const bool onePayload = image->Png.empty()
            ? image->Pixels.size() == std::size_t(image->Width) * std::size_t(image->Height)
            : image->Pixels.empty();
        if (!bounded || !hotSpotInside || !onePayload)
            std::abort();
        if (!image->Png.empty()) {
            const std::optional<Vcl::DecodedCursor> cursor = Vcl::CursorImageToQt(*image);
            if (cursor && cursor->image.size() != QSize(image->Width, image->Height))
                std::abort();
        }
    }
    return 0;
}
