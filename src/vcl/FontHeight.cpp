/*
 * Sorts a stored height by sign: 13 gives a 13-pixel cell, -11 an 11-pixel character height.
 */
#include "FontHeight.h"

#include <climits>

namespace Vcl {

TFontHeight FontHeightFromStored(int height)
{
    if (height > 0)
        return {true, height};
    // Negating INT_MIN would overflow.
    if (height == INT_MIN || height == 0)
        return {false, 1};
    return {false, -height};
}

} // namespace Vcl
