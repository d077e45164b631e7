// The desktop's fonts: fontconfig's best match for a pattern.

#include <fontconfig/fontconfig.h>

#include "text/FontMatch.h"

namespace engine::text {

FontFile matchFont(const std::string& pattern) {
    FontFile file;
    FcPattern* query = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()));
    if (!query) return file;
    // Config rules and defaults have to be filled into the query before FcFontMatch, which expects
    // both to have been applied.
    FcConfigSubstitute(nullptr, query, FcMatchPattern);
    FcDefaultSubstitute(query);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(nullptr, query, &result);
    if (found) {
        FcChar8* path = nullptr;
        int index = 0;
        // The string belongs to the found pattern, so it is copied into file.path before
        // FcPatternDestroy frees it. A match without a file path leaves file.found false, just as
        // an unparsable pattern does.
        if (FcPatternGetString(found, FC_FILE, 0, &path) == FcResultMatch && path) {
            file.path = reinterpret_cast<const char*>(path);
            if (FcPatternGetInteger(found, FC_INDEX, 0, &index) == FcResultMatch)
                file.index = index;
            file.found = true;
        }
        FcPatternDestroy(found);
    }
    FcPatternDestroy(query);
    return file;
}

void releaseFontMatcher() {
    FcFini();
}

}  // namespace engine::text
