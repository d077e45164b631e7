#pragma once
// TextureCache: the textures of picture files, by path, loaded on first use and kept
// (retained) until removed. Paths are resource paths ("Pig/Ordinary1_1.png", resolved by
// FileUtils) or absolute paths. A picture that cannot be loaded is logged once with its
// path and replaced by a placeholder texture (Texture::kPlaceholderSize square checker),
// so a missing file never crashes the game and stays visible on screen. One process-wide
// instance (the game reaches "the texture cache"); main thread only.

#include <cstddef>
#include <string>
#include <unordered_map>

#include "engine/Ref.h"

namespace engine {

class Texture;

class TextureCache {
public:
    static TextureCache& getInstance();

    // The texture of the picture; never null (a placeholder when it cannot be loaded).
    Texture* addImage(const std::string& path);
    // The texture already loaded for the path, or null.
    Texture* getTextureForKey(const std::string& path) const;
    // True when addImage found no usable picture at the path (its texture is a placeholder).
    bool isMissing(const std::string& path) const;

    void removeTexture(Texture* texture);
    void removeTextureForKey(const std::string& path);
    // Textures that nothing but the cache holds.
    void removeUnusedTextures();
    // Everything, including what placeholders were logged (for tests and reloads).
    void removeAllTextures();
    std::size_t getTextureCount() const { return m_textures.size(); }

    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

private:
    TextureCache() = default;
    // The full path of `path`, in m_key (valid until the next call): screens look up the
    // same pictures again and again, and the key is built without allocating.
    const std::string& keyFor(const std::string& path) const;

    std::unordered_map<std::string, RefPtr<Texture>> m_textures;
    mutable std::string m_key;
};

}  // namespace engine
