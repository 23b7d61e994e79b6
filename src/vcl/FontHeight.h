#pragma once

// What a font's stored Height asks for, the same on every platform.
namespace Vcl {

struct TFontHeight {
    // A cell height (character plus internal leading), which the platform converts with the
    // face's metrics; else the character height alone.
    bool IsCellHeight = false;
    int Pixels = 1; // at least 1
};

// Height < 0 is the character height in pixels, Height > 0 the cell height; 0 and the lowest int,
// which has no positive counterpart, the smallest size.
TFontHeight FontHeightFromStored(int height);

} // namespace Vcl
