// The layout editor's layout files on any text, through the reader and through the node
// that rebuilds a file's elements. A layout the reader takes has elements of type 1 to 4,
// positions finite and within range, and picture paths inside the assets; a layout it
// refuses names the line and the column. The rebuilt node holds, in the file's order, one
// element per item (tag 1000 + k) with the item's name, paths and position, or nothing.

#include <cmath>
#include <fstream>

#include "FuzzSupport.h"
#include "editor/ExItem.h"
#include "editor/UiRresolve.h"
#include "engine/FileUtils.h"
#include "engine/Ref.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"

namespace {

// The layout file, beside nothing else; the pictures come from the editor's test folder.
const std::string& layoutPath() {
    static const std::string path = [] {
        engine::FileUtils::getInstance().setResourceRoot(std::string(HOOF_FUZZ_SOURCE_DIR) +
                                                         "/tests/data/editor");
        return fuzzsupport::scratchDir() + "/uilayout.txt";
    }();
    return path;
}

// A path component ".." (a way out of the assets).
bool climbs(const std::string& path) {
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (path.compare(start, end - start, "..") == 0) return true;
        start = end + 1;
    }
    return false;
}

void checkItems(const std::vector<UiRresolve::Item>& items) {
    for (const UiRresolve::Item& item : items) {
        FUZZ_CHECK(item.type >= ExItem::kSprite && item.type <= ExItem::kBtn);
        FUZZ_CHECK(std::isfinite(item.px) && std::isfinite(item.py));
        FUZZ_CHECK(std::fabs(item.px) <= 1e6f && std::fabs(item.py) <= 1e6f);
        for (const std::string* path : {&item.path1, &item.path2}) {
            FUZZ_CHECK(path->empty() || path->front() != '/');
            FUZZ_CHECK(!climbs(*path));
        }
    }
}

void checkRebuilt(const std::vector<UiRresolve::Item>& items) {
    std::string error;
    UiRresolve* layout = UiRresolve::create(layoutPath(), &error);
    if (!layout) {
        FUZZ_CHECK(!error.empty());
        return;
    }
    FUZZ_CHECK(layout->getItemCount() == items.size());
    for (std::size_t k = 1; k <= items.size(); ++k) {
        const UiRresolve::Item& item = items[k - 1];
        engine::Node* node = layout->getChildByTag(UiRresolve::kItemTagBase + static_cast<int>(k));
        auto* element = dynamic_cast<ExItem*>(node);
        FUZZ_CHECK(element != nullptr);
        FUZZ_CHECK(element->getControlitemName() == item.name);
        FUZZ_CHECK(element->getResPath1() == item.path1 && element->getResPath2() == item.path2);
        FUZZ_CHECK(node->getUserValue() == item.type);
        FUZZ_CHECK(node->getPositionX() == item.px && node->getPositionY() == item.py);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = (fuzzsupport::silenceLog(), !layoutPath().empty());
    (void)ready;
    const std::string text(fuzzsupport::asText(data, size));
    std::vector<UiRresolve::Item> items;
    std::string error;
    const bool parsed = UiRresolve::parseLayout(text, &items, &error);
    if (parsed) {
        checkItems(items);
    } else {
        FUZZ_CHECK(error.rfind("line ", 0) == 0 && error.find(", column ") != std::string::npos);
        FUZZ_CHECK(items.empty());
    }
    std::ofstream(layoutPath(), std::ios::binary | std::ios::trunc) << text;
    if (parsed) {
        checkRebuilt(items);
    } else {
        std::string refused;
        FUZZ_CHECK(UiRresolve::create(layoutPath(), &refused) == nullptr && !refused.empty());
    }
    engine::AutoreleasePool::getInstance().clear();
    engine::SpriteFrameCache::getInstance().removeSpriteFrames();
    engine::TextureCache::getInstance().removeAllTextures();
    return 0;
}
