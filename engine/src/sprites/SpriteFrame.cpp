/*
 * Describes a rectangle of a texture as a frame, with its rotation flag, offset and original size.
 * The factories all narrow down to the five-argument createWithTexture, and init stores the values
 * and holds a reference to the texture until the destructor.
 */
#include "engine/SpriteFrame.h"

#include "engine/Texture.h"
#include "engine/TextureCache.h"

namespace engine {

SpriteFrame::SpriteFrame() = default;

SpriteFrame::~SpriteFrame() {
    if (m_texture) m_texture->release();
}

SpriteFrame* SpriteFrame::create(const std::string& filename, const Rect& rect) {
    SpriteFrame* frame = createWithTexture(TextureCache::getInstance().addImage(filename), rect);
    // init has already named the frame after its texture; this replaces that name with the
    // filename the caller asked for.
    if (frame) frame->setName(filename);
    return frame;
}

SpriteFrame* SpriteFrame::create(const std::string& filename) {
    Texture* texture = TextureCache::getInstance().addImage(filename);
    SpriteFrame* frame = createWithTexture(texture, Rect(Vec2(), texture->getContentSize()));
    if (frame) frame->setName(filename);
    return frame;
}

SpriteFrame* SpriteFrame::createWithTexture(Texture* texture, const Rect& rect) {
    // The short form means unrotated, no offset, and an original size equal to the rectangle's.
    return createWithTexture(texture, rect, false, Vec2(), rect.size);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture* texture, const Rect& rect, bool rotated,
                                            const Vec2& offset, const Size& originalSize) {
    return createAutoreleased<SpriteFrame>(texture, rect, rotated, offset, originalSize);
}

bool SpriteFrame::init(Texture* texture, const Rect& rect, bool rotated, const Vec2& offset,
                       const Size& originalSize) {
    if (!texture) return false;
    texture->retain();
    m_texture = texture;
    m_rect = rect;
    m_rotated = rotated;
    m_offset = offset;
    m_originalSize = originalSize;
    m_name = texture->getName();
    return true;
}

}  // namespace engine
