#include "vcl/linux/FontConfiguration.h"

#ifdef VCL_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace Vcl {

void LoadFontConfiguration()
{
#ifdef VCL_HAVE_FONTCONFIG
    FcConfig *config = FcConfigCreate();
    if (!config)
        return;
    // The file FONTCONFIG_FILE names, else the system's, with everything it includes.
    bool loaded = FcConfigParseAndLoad(config, nullptr, FcTrue);
    if (loaded) { // without a cache directory fontconfig's own start adds the default ones
        FcStrList *cacheDirs = FcConfigGetCacheDirs(config);
        loaded = cacheDirs && FcStrListNext(cacheDirs);
        if (cacheDirs)
            FcStrListDone(cacheDirs);
    }
    if (loaded)
        FcConfigSetCurrent(config); // builds the font list; holds a reference of its own
    FcConfigDestroy(config);
#endif
}

} // namespace Vcl
