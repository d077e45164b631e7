/*
 * Loads sprite sheets into a process-wide table of frames looked up by name. A sheet goes through
 * path lookup, parsing, texture loading and a bounds check, and only then are its frames entered
 * in m_frames and their names in m_sheets. The two tables work together: m_sheets tells which
 * sheets are already loaded and which frames to drop when a sheet is removed. m_missingLogged
 * keeps a lookup that fails again and again from filling the log.
 */
#include "engine/SpriteFrameCache.h"

#include <vector>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture.h"
#include "engine/TextureCache.h"
#include "sprites/SheetParser.h"

namespace engine {
namespace {

// Keeps the slash so a file name can be appended directly: "ui/menu.plist" gives "ui/", and a bare
// name gives an empty string.
std::string directoryOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string withPngExtension(const std::string& plist) {
    std::size_t dot = plist.rfind('.');
    std::size_t slash = plist.rfind('/');
    // A dot before the last slash belongs to a directory, so "v1.2/menu" becomes "v1.2/menu.png"
    // and not "v1.png".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return plist + ".png";
    return plist.substr(0, dot) + ".png";
}

}  // namespace

SpriteFrameCache& SpriteFrameCache::getInstance() {
    static SpriteFrameCache cache;
    return cache;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    return addSpriteFramesWithFile(plist, std::string());
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist,
                                               const std::string& textureFile) {
    // Known by full path: the same name under another resource root is another sheet.
    const std::string sheetKey = FileUtils::getInstance().fullPathForFilename(plist);
    // A sheet already loaded counts as success, and textureFile is then not looked at.
    if (m_sheets.count(sheetKey)) return true;
    std::optional<std::string> text = FileUtils::getInstance().getStringFromFile(plist);
    if (!text) {
        log("SpriteFrameCache: cannot read the sheet \"%s\"", plist.c_str());
        return false;
    }
    std::string error;
    std::optional<sheets::Sheet> sheet = sheets::parseSheet(*text, &error);
    if (!sheet) {
        log("SpriteFrameCache: the sheet \"%s\" is malformed: %s", plist.c_str(), error.c_str());
        return false;
    }

    // The caller's texture wins, then the one named in the sheet, taken relative to the sheet's
    // directory, then the sheet's own name with .png.
    std::string texturePath = textureFile;
    if (texturePath.empty())
        texturePath = sheet->textureFileName.empty() ? withPngExtension(plist)
                                                     : directoryOf(plist) + sheet->textureFileName;
    Texture* texture = TextureCache::getInstance().addImage(texturePath);

    // Check every frame before adding any, so a bad sheet leaves the cache as it was.
    if (!texture->isPlaceholder()) {
        for (const sheets::FrameEntry& e : sheet->frames) {
            // A rotated frame lies on its side in the texture, so width and height swap: a rotated
            // 30x50 frame at x 480 reaches 530 and is refused in a 512-wide texture.
            float w = e.rotated ? e.rect.size.height : e.rect.size.width;
            float h = e.rotated ? e.rect.size.width : e.rect.size.height;
            if (e.rect.origin.x + w > texture->getPixelsWide() ||
                e.rect.origin.y + h > texture->getPixelsHigh()) {
                log("SpriteFrameCache: the sheet \"%s\" is malformed: frame \"%s\" lies outside "
                    "its %dx%d texture \"%s\"",
                    plist.c_str(), e.name.c_str(), texture->getPixelsWide(),
                    texture->getPixelsHigh(), texturePath.c_str());
                return false;
            }
        }
    }

    auto& names = m_sheets[sheetKey];
    for (const sheets::FrameEntry& e : sheet->frames) {
        SpriteFrame* frame;
        if (texture->isPlaceholder()) {
            // The checker stands in for each frame, at the frame's size.
            frame = SpriteFrame::createWithTexture(texture, Rect(Vec2(), texture->getContentSize()),
                                                   false, Vec2(), e.sourceSize);
        } else {
            frame =
                SpriteFrame::createWithTexture(texture, e.rect, e.rotated, e.offset, e.sourceSize);
        }
        if (!frame) continue;
        frame->setName(e.name);
        m_frames[e.name] = frame;
        // Forgotten here so that the name is logged again if it goes missing later.
        m_missingLogged.erase(e.name);
        names.insert(e.name);
    }
    return true;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) return;
    frame->setName(name);
    m_frames[name] = frame;
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) {
    auto found = m_frames.find(name);
    if (found != m_frames.end()) return found->second.get();
    // insert reports true only for a name not yet in the set, so repeated lookups of one missing
    // name log it once.
    if (m_missingLogged.insert(name).second)
        log("SpriteFrameCache: no loaded sheet has the frame \"%s\"", name.c_str());
    return nullptr;
}

bool SpriteFrameCache::hasSpriteFrame(const std::string& name) const {
    return m_frames.count(name) != 0;
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    m_frames.erase(name);
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    auto sheet = m_sheets.find(FileUtils::getInstance().fullPathForFilename(plist));
    if (sheet == m_sheets.end()) return;
    for (const std::string& name : sheet->second)
        m_frames.erase(name);
    m_sheets.erase(sheet);
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
    for (auto it = m_frames.begin(); it != m_frames.end();) {
        // A count of 1 is taken to mean that only this table still holds the frame.
        if (it->second->getReferenceCount() == 1)
            it = m_frames.erase(it);
        else
            ++it;
    }
    // A sheet whose frames went may be loaded again.
    for (auto it = m_sheets.begin(); it != m_sheets.end();) {
        // The sheet stays registered if at least one of its names is still in m_frames; one with
        // no names left is forgotten.
        bool any = false;
        for (const std::string& name : it->second)
            any = any || m_frames.count(name);
        it = any ? std::next(it) : m_sheets.erase(it);
    }
}

void SpriteFrameCache::removeSpriteFrames() {
    m_frames.clear();
    m_sheets.clear();
    m_missingLogged.clear();
}

}  // namespace engine
