#pragma once

namespace Vcl {

// Loads the desktop's font configuration, the user's included, as fontconfig's own start would,
// less the parse of every template configuration kept only for their descriptions. Call it before
// the toolkit starts; where it cannot, fontconfig starts as usual. Does nothing without fontconfig.
void LoadFontConfiguration();

} // namespace Vcl
