/*
 * Holds a picture in main memory together with the native copies that renderers made of it, one
 * record per copy under the renderer's id. Both factories end in init(), which takes over the
 * image. The registry of live renderers at the top decides which native handles a texture may
 * still destroy.
 */
#include "engine/Texture.h"

#include <SDL.h>

#include <algorithm>
#include <unordered_set>

#include "engine/Image.h"
#include "render/NativeTextures.h"

namespace engine {

namespace render {
namespace {
// A static inside a function is built on first use, so the set exists whatever order global
// objects are constructed in.
std::unordered_set<std::uint64_t>& liveRenderers() {
    static std::unordered_set<std::uint64_t> ids;
    return ids;
}
// Counting starts at 1, so 0 is never the id of a live renderer.
std::uint64_t g_nextRendererId = 1;
}  // namespace

std::uint64_t registerRenderer() {
    std::uint64_t id = g_nextRendererId++;
    liveRenderers().insert(id);
    return id;
}
void unregisterRenderer(std::uint64_t id) {
    liveRenderers().erase(id);
}
bool isRendererAlive(std::uint64_t id) {
    return liveRenderers().count(id) != 0;
}
}  // namespace render

Texture::Texture() = default;

Texture::~Texture() {
    // A handle whose renderer is gone was already freed by SDL; destroying it again would be a
    // double free.
    for (NativeCopy& copy : m_natives)
        if (copy.handle && render::isRendererAlive(copy.rendererId))
            SDL_DestroyTexture(static_cast<SDL_Texture*>(copy.handle));
}

Texture* Texture::createWithImage(std::unique_ptr<Image> image, const std::string& name) {
    if (!image) return nullptr;
    return createAutoreleased<Texture>(std::move(image), name, false);
}

Texture* Texture::createPlaceholder(const std::string& name) {
    // Magenta and black squares of 8 pixels: unmistakable on any background.
    auto image = Image::create(kPlaceholderSize, kPlaceholderSize, {0, 0, 0, 255});
    if (!image) return nullptr;
    // Pixel (9, 0) lies in square 1 + 0, which is odd, and stays black; (9, 9) lies in 1 + 1,
    // which is even, and turns magenta.
    for (int y = 0; y < kPlaceholderSize; ++y)
        for (int x = 0; x < kPlaceholderSize; ++x)
            if (((x / 8) + (y / 8)) % 2 == 0) image->setPixel(x, y, {255, 0, 255, 255});
    return createAutoreleased<Texture>(std::move(image), name, true);
}

bool Texture::init(std::unique_ptr<Image> image, const std::string& name, bool placeholder) {
    if (!image) return false;
    m_image = std::move(image);
    m_name = name;
    m_width = m_image->getWidth();
    m_height = m_image->getHeight();
    m_placeholder = placeholder;
    return true;
}

bool Texture::hasAlpha() const {
    // Without an image the answer errs towards transparency.
    return !m_image || m_image->hasAlpha();
}

// The pointer leads into m_natives and is good only until a copy is added or forgotten.
Texture::NativeCopy* Texture::findNative(std::uint64_t rendererId) {
    for (NativeCopy& copy : m_natives)
        if (copy.rendererId == rendererId) return &copy;
    return nullptr;
}

// The texture takes over the handle and destroys it in its destructor. An existing record for the
// same renderer is not replaced, so callers look with findNative() first.
Texture::NativeCopy& Texture::addNative(std::uint64_t rendererId, void* handle) {
    // Copies of renderers that are gone were freed by SDL; drop their records.
    m_natives.erase(
        std::remove_if(m_natives.begin(), m_natives.end(),
                       [](const NativeCopy& c) { return !render::isRendererAlive(c.rendererId); }),
        m_natives.end());
    NativeCopy copy;
    copy.rendererId = rendererId;
    copy.handle = handle;
    m_natives.push_back(copy);
    return m_natives.back();
}

// Drops only the record; the native handle itself is not destroyed here.
void Texture::forgetNative(std::uint64_t rendererId) {
    m_natives.erase(std::remove_if(m_natives.begin(), m_natives.end(),
                                   [&](const NativeCopy& c) { return c.rendererId == rendererId; }),
                    m_natives.end());
}

}  // namespace engine
