#include "vcl/win32/Win32CursorFile.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace Vcl::Win32 {

namespace {

HCURSOR CursorFromDib(const TCursorImage &image)
{
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = image.Width;
    info.bmiHeader.biHeight = -image.Height; // top-down, as the core's rows are
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void *bits = nullptr;
    HBITMAP colour = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!colour)
        return nullptr;
    // 0xAARRGGBB in a little-endian word is a DIB's B, G, R, A: the same bytes.
    std::memcpy(bits, image.Pixels.data(), image.Pixels.size() * sizeof image.Pixels.front());
    GdiFlush();

    // Monochrome rows are padded to 16 bits. A set bit lets the screen through where the alpha is
    // 0, for whatever draws the cursor without its alpha.
    const std::size_t stride = (std::size_t(image.Width) + 15) / 16 * 2;
    std::vector<std::uint8_t> maskBits(stride * std::size_t(image.Height), 0);
    for (int y = 0; y < image.Height; ++y) {
        for (int x = 0; x < image.Width; ++x) {
            if ((image.Pixels[std::size_t(y) * std::size_t(image.Width) + std::size_t(x)] >> 24)
                == 0)
                maskBits[std::size_t(y) * stride + std::size_t(x) / 8] |= 0x80 >> (x % 8);
        }
    }
    HBITMAP mask = CreateBitmap(image.Width, image.Height, 1, 1, maskBits.data());
    HCURSOR cursor = nullptr;
    if (mask) {
        ICONINFO icon {};
        icon.fIcon = FALSE;
        icon.xHotspot = DWORD(image.HotSpotX);
        icon.yHotspot = DWORD(image.HotSpotY);
        icon.hbmMask = mask;
        icon.hbmColor = colour;
        // The cursor holds copies of both bitmaps.
        cursor = CreateIconIndirect(&icon);
        DeleteObject(mask);
    }
    DeleteObject(colour);
    return cursor;
}

HCURSOR CursorFromPng(const TCursorImage &image)
{
    // A cursor resource: the hot spot as two words, then the image, which may be a PNG.
    std::vector<BYTE> resource(4 + image.Png.size());
    resource[0] = BYTE(image.HotSpotX & 0xff);
    resource[1] = BYTE(image.HotSpotX >> 8);
    resource[2] = BYTE(image.HotSpotY & 0xff);
    resource[3] = BYTE(image.HotSpotY >> 8);
    std::memcpy(resource.data() + 4, image.Png.data(), image.Png.size());
    HICON icon = CreateIconFromResourceEx(resource.data(), DWORD(resource.size()), FALSE,
        0x00030000, image.Width, image.Height, LR_DEFAULTCOLOR);
    if (!icon)
        return nullptr;
    // The core checked the PNG's header but not what it inflates to.
    ICONINFO info {};
    bool sized = false;
    if (GetIconInfo(icon, &info)) {
        BITMAP bitmap {};
        HBITMAP shown = info.hbmColor ? info.hbmColor : info.hbmMask;
        sized = GetObjectW(shown, sizeof bitmap, &bitmap) == sizeof bitmap
            && bitmap.bmWidth == image.Width
            && bitmap.bmHeight == (info.hbmColor ? image.Height : 2 * image.Height);
        if (info.hbmColor)
            DeleteObject(info.hbmColor);
        if (info.hbmMask)
            DeleteObject(info.hbmMask);
    }
    if (!sized) {
        DestroyCursor(icon);
        return nullptr;
    }
    return icon;
}

} // namespace

HCURSOR CursorFromImage(const TCursorImage &image)
{
    if (image.Width <= 0 || image.Height <= 0)
        return nullptr;
    if (!image.Png.empty())
        return CursorFromPng(image);
    if (image.Pixels.size() != std::size_t(image.Width) * std::size_t(image.Height))
        return nullptr;
    return CursorFromDib(image);
}

HCURSOR LoadCursorFromFile(const char *fileName)
{
    const std::optional<std::vector<char>> bytes = ReadCursorFile(fileName);
    if (!bytes)
        return nullptr;
    const int size = GetSystemMetrics(SM_CXCURSOR);
    const std::optional<TCursorImage> image = DecodeCursorFile(*bytes, size > 0 ? size : 32);
    if (!image)
        return nullptr;
    return CursorFromImage(*image);
}

} // namespace Vcl::Win32
