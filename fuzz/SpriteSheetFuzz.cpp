// Sprite-sheet property lists on any text, through the parser and through the frame
// cache that loads them. A sheet the parser takes has named frames of positive, finite,
// non-negative geometry; a sheet it refuses says why and the cache then adds nothing; a
// sheet the cache takes lies inside its texture. The brace forms read exactly their
// count of finite numbers.

#include <cmath>
#include <filesystem>
#include <fstream>

#include "FuzzSupport.h"
#include "engine/FileUtils.h"
#include "engine/Ref.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Texture.h"
#include "engine/TextureCache.h"
#include "sprites/SheetParser.h"

namespace fs = std::filesystem;

namespace {

// The sheet's folder: the plist goes there as "fuzz.plist", beside a 64x64 texture under
// the two names a sheet may reach (its default and the one the corpus names).
const std::string& sheetDir() {
    static const std::string dir = [] {
        std::string path = fuzzsupport::scratchDir() + "/sheet";
        fs::create_directories(path);
        const fs::path texture = fs::path(HOOF_FUZZ_SOURCE_DIR) / "tests/data/render/sheet.png";
        for (const char* name : {"fuzz.png", "sheet.png"})
            fs::copy_file(texture, path + "/" + name, fs::copy_options::overwrite_existing);
        engine::FileUtils::getInstance().setResourceRoot(path);
        return path;
    }();
    return dir;
}

bool finite(const engine::Rect& rect) {
    return std::isfinite(rect.origin.x) && std::isfinite(rect.origin.y) &&
           std::isfinite(rect.size.width) && std::isfinite(rect.size.height);
}

void checkBraces(const std::string& text) {
    engine::Rect rect;
    if (engine::sheets::parseRect(text, &rect)) FUZZ_CHECK(finite(rect));
    float first = 0, second = 0;
    if (engine::sheets::parsePair(text, &first, &second))
        FUZZ_CHECK(std::isfinite(first) && std::isfinite(second));
}

// A frame the cache holds lies inside its texture (a placeholder stands in whole).
void checkFrame(const engine::SpriteFrame* frame) {
    FUZZ_CHECK(frame != nullptr);
    const engine::Texture* texture = frame->getTexture();
    if (texture->isPlaceholder()) return;
    const engine::Rect& rect = frame->getRect();
    const float w = frame->isRotated() ? rect.size.height : rect.size.width;
    const float h = frame->isRotated() ? rect.size.width : rect.size.height;
    FUZZ_CHECK(rect.origin.x + w <= texture->getPixelsWide());
    FUZZ_CHECK(rect.origin.y + h <= texture->getPixelsHigh());
}

void checkCache(const std::string& text, const std::optional<engine::sheets::Sheet>& sheet) {
    {
        std::ofstream out(sheetDir() + "/fuzz.plist", std::ios::binary | std::ios::trunc);
        out << text;
    }
    engine::SpriteFrameCache& cache = engine::SpriteFrameCache::getInstance();
    const bool added = cache.addSpriteFramesWithFile("fuzz.plist");
    FUZZ_CHECK(!added || sheet);
    if (added) {
        for (const engine::sheets::FrameEntry& entry : sheet->frames)
            checkFrame(cache.getSpriteFrameByName(entry.name));
    } else {
        FUZZ_CHECK(cache.getSpriteFrameCount() == 0);
    }
    cache.removeSpriteFrames();
    engine::TextureCache::getInstance().removeAllTextures();
    engine::AutoreleasePool::getInstance().clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = (fuzzsupport::silenceLog(), !sheetDir().empty());
    (void)ready;
    const std::string text(fuzzsupport::asText(data, size));
    std::string error;
    const auto sheet = engine::sheets::parseSheet(text, &error);
    if (sheet) {
        for (const engine::sheets::FrameEntry& frame : sheet->frames) {
            FUZZ_CHECK(finite(frame.rect));
            FUZZ_CHECK(frame.rect.size.width > 0 && frame.rect.size.height > 0);
            FUZZ_CHECK(frame.rect.origin.x >= 0 && frame.rect.origin.y >= 0);
            FUZZ_CHECK(std::isfinite(frame.offset.x) && std::isfinite(frame.offset.y));
            FUZZ_CHECK(std::isfinite(frame.sourceSize.width) &&
                       std::isfinite(frame.sourceSize.height));
        }
    } else {
        FUZZ_CHECK(!error.empty());
    }
    checkBraces(text);
    checkCache(text, sheet);
    return 0;
}
