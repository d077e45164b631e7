/*
 * Keeps one shared texture per picture file, under the full path that FileUtils resolves, so
 * different spellings of the same file share an entry. addImage() loads on the first request and
 * answers from the map afterwards, with a placeholder standing in for a picture that failed. The
 * map holds a reference to its textures until one of the remove methods drops it.
 */
#include "engine/TextureCache.h"

#include "engine/FileUtils.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Texture.h"

namespace engine {

TextureCache& TextureCache::getInstance() {
    static TextureCache cache;
    return cache;
}

// The result lives in the shared m_key, so the reference shows a different path after the next
// lookup.
const std::string& TextureCache::keyFor(const std::string& path) const {
    FileUtils::getInstance().fullPathForFilename(path, m_key);
    return m_key;
}

Texture* TextureCache::addImage(const std::string& path) {
    auto found = m_textures.find(keyFor(path));
    if (found != m_textures.end()) return found->second.get();

    const std::string key = m_key;  // a copy: loading may look up other pictures
    std::string error;
    Texture* texture = nullptr;
    if (path.empty()) {
        error = "empty path";
    } else if (auto image = Image::loadFromFile(key, &error)) {
        texture = Texture::createWithImage(std::move(image), path);
    }
    if (!texture) {
        // Kept under the path, so the failure is logged once however often it is asked.
        log("TextureCache: cannot load picture \"%s\" (%s): %s; drawing a placeholder",
            path.c_str(), key.c_str(), error.c_str());
        texture = Texture::createPlaceholder(path);
    }
    m_textures[key] = texture;
    return texture;
}

Texture* TextureCache::getTextureForKey(const std::string& path) const {
    auto found = m_textures.find(keyFor(path));
    return found == m_textures.end() ? nullptr : found->second.get();
}

// Asks the cache only and loads nothing: a path never requested is not reported as missing.
bool TextureCache::isMissing(const std::string& path) const {
    Texture* texture = getTextureForKey(path);
    return texture && texture->isPlaceholder();
}

// The map is ordered by path, not by texture, so this searches every entry until it finds a match.
void TextureCache::removeTexture(Texture* texture) {
    for (auto it = m_textures.begin(); it != m_textures.end(); ++it) {
        if (it->second.get() == texture) {
            m_textures.erase(it);
            return;
        }
    }
}

void TextureCache::removeTextureForKey(const std::string& path) {
    m_textures.erase(keyFor(path));
}

void TextureCache::removeUnusedTextures() {
    for (auto it = m_textures.begin(); it != m_textures.end();) {
        // A count of 1 is the map's own reference, which means nobody else holds the texture.
        if (it->second->getReferenceCount() == 1)
            it = m_textures.erase(it);
        else
            ++it;
    }
}

void TextureCache::removeAllTextures() {
    // Textures still referenced elsewhere live on, but the next addImage() for their path loads a
    // second one.
    m_textures.clear();
}

}  // namespace engine
