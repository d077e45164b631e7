// The browser's fonts: the ones the desktop build picks through fontconfig, bundled with
// the game (cut down to the characters it shows) in the folder "/fonts" of the page's
// file system, with an index the build writes beside them, one line per pattern:
//   <pattern> TAB <file name> TAB <face index>
// The pattern "*" is the face fontconfig gives any other family (its default sans).
// HOOF_FONTS names another folder of the same kind (the web tests, which see the host's
// files, use the build's).

#include <cstdlib>
#include <map>
#include <sstream>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "text/FontMatch.h"

namespace engine::text {
namespace {

std::string fontDir() {
    const char* dir = std::getenv("HOOF_FONTS");
    return dir && *dir ? std::string(dir) + "/" : "/fonts/";
}

std::map<std::string, FontFile> readIndex() {
    std::map<std::string, FontFile> index;
    const std::string dir = fontDir();
    const auto text = FileUtils::readFile(dir + "index.tsv");
    if (!text) {
        log("fonts: no bundled font index in %s; text is not drawn", dir.c_str());
        return index;
    }
    std::istringstream lines(*text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string pattern, file;
        int face = 0;
        if (std::getline(fields, pattern, '\t') && std::getline(fields, file, '\t') &&
            (fields >> face))
            index[pattern] = {dir + file, face, true};
    }
    return index;
}

}  // namespace

FontFile matchFont(const std::string& pattern) {
    static const std::map<std::string, FontFile> index = readIndex();
    auto found = index.find(pattern);
    if (found == index.end()) found = index.find("*");
    return found == index.end() ? FontFile{} : found->second;
}

void releaseFontMatcher() {}

}  // namespace engine::text
