/*
 * Shows a rectangle of a texture as a scene node. The init overloads that take a picture and
 * setDisplayFrame() go through setTexture() and then setTextureRect(), which record source
 * rectangle, rotation and trim offset; draw() builds one quad from them. The sprite holds a
 * reference to its texture but not to a frame, so displayFrame() rebuilds a frame from the
 * recorded state. Call order matters, because setTexture() can overwrite the picture name.
 */
#include "engine/Sprite.h"

#include <algorithm>

#include "engine/Renderer.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Texture.h"
#include "engine/TextureCache.h"

namespace engine {

Sprite::Sprite() = default;

Sprite::~Sprite() {
    if (m_texture) m_texture->release();
}

Sprite* Sprite::create() {
    return createAutoreleased<Sprite>();
}

Sprite* Sprite::create(const std::string& filename) {
    return createAutoreleased<Sprite>(filename);
}

Sprite* Sprite::create(const std::string& filename, const Rect& rect) {
    return createAutoreleased<Sprite>(filename, rect);
}

Sprite* Sprite::createWithTexture(Texture* texture) {
    if (!texture) return nullptr;
    return createAutoreleased<Sprite>(texture, Rect(Vec2(), texture->getContentSize()));
}

Sprite* Sprite::createWithTexture(Texture* texture, const Rect& rect) {
    return createAutoreleased<Sprite>(texture, rect);
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    return createAutoreleased<Sprite>(frame);
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::getInstance().getSpriteFrameByName(name);
    if (!frame) {
        // The cache logged the missing frame; the sprite still stands in for it.
        frame = SpriteFrame::createWithTexture(
            Texture::createPlaceholder(name),
            Rect(0, 0, Texture::kPlaceholderSize, Texture::kPlaceholderSize));
    }
    Sprite* sprite = createWithSpriteFrame(frame);
    // Set last, so the requested name is kept even when the placeholder is shown.
    if (sprite) sprite->setPictureName(name);
    return sprite;
}

bool Sprite::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

bool Sprite::init(const std::string& filename) {
    Texture* texture = TextureCache::getInstance().addImage(filename);
    if (!init(texture, Rect(Vec2(), texture->getContentSize()))) return false;
    m_pictureName = filename;
    return true;
}

bool Sprite::init(const std::string& filename, const Rect& rect) {
    if (!init(TextureCache::getInstance().addImage(filename), rect)) return false;
    m_pictureName = filename;
    return true;
}

bool Sprite::init(Texture* texture, const Rect& rect) {
    if (!init()) return false;
    // The texture has to be in place first: setTextureRect() clips against its size.
    setTexture(texture);
    setTextureRect(rect);
    return true;
}

bool Sprite::init(SpriteFrame* frame) {
    if (!frame || !init()) return false;
    setDisplayFrame(frame);
    return true;
}

void Sprite::setTexture(Texture* texture) {
    if (texture == m_texture) return;
    if (texture) texture->retain();
    if (m_texture) m_texture->release();
    m_texture = texture;
    if (texture) m_pictureName = texture->getName();
}

void Sprite::clipRectToTexture(Rect& rect) const {
    if (!m_texture) return;
    const float texW = float(m_texture->getPixelsWide());
    const float texH = float(m_texture->getPixelsHigh());
    // x0 is limited first and then serves as the lower bound for x1, so the size is never
    // negative. With a texture 64 wide, x = 50 and width 30 become 50 and 14; a rectangle wholly
    // outside shrinks to nothing, which draw() skips.
    float x0 = std::clamp(rect.getMinX(), 0.0f, texW);
    float y0 = std::clamp(rect.getMinY(), 0.0f, texH);
    float x1 = std::clamp(rect.getMaxX(), x0, texW);
    float y1 = std::clamp(rect.getMaxY(), y0, texH);
    rect = Rect(x0, y0, x1 - x0, y1 - y0);
}

void Sprite::setTextureRect(const Rect& rect) {
    Rect clipped = rect;
    // A negative size (a slice computed past its end) shows nothing rather than garbage.
    clipped.size.width = std::max(0.0f, clipped.size.width);
    clipped.size.height = std::max(0.0f, clipped.size.height);
    clipRectToTexture(clipped);
    // The three-argument overload adds m_offset, so an offset left by an earlier frame must go
    // first.
    m_offset = Vec2();
    setTextureRect(clipped, false, clipped.size);
}

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& originalSize) {
    m_rect = rect;
    m_rotated = rotated;
    setContentSize(originalSize);
    // Centres the trimmed picture in the original box, then shifts it: 60 by 40 in 100 by 80 with
    // offset (5, -3) lands at (25, 17).
    m_offsetPosition = Vec2((originalSize.width - rect.size.width) / 2 + m_offset.x,
                            (originalSize.height - rect.size.height) / 2 + m_offset.y);
}

void Sprite::setDisplayFrame(SpriteFrame* frame) {
    if (!frame) return;
    setTexture(frame->getTexture());
    // Must be set before setTextureRect(), which works it into the drawing position.
    m_offset = frame->getOffset();
    setTextureRect(frame->getRect(), frame->isRotated(), frame->getOriginalSize());
    // Comes after setTexture(), which may have put the texture's name here.
    m_pictureName = frame->getName();
}

void Sprite::setSpriteFrame(const std::string& frameName) {
    // An unknown name leaves the current picture as it is; no placeholder is used here.
    if (SpriteFrame* frame = SpriteFrameCache::getInstance().getSpriteFrameByName(frameName))
        setDisplayFrame(frame);
}

// Compares state, not identity: two frames with the same texture, rectangle, rotation and offset
// both match, whatever their names or original sizes.
bool Sprite::isFrameDisplayed(const SpriteFrame* frame) const {
    return frame && frame->getTexture() == m_texture && frame->getRect() == m_rect &&
           frame->isRotated() == m_rotated && frame->getOffset() == m_offset;
}

// The frame is a new object on each call, and a caller that keeps it must retain it, as Animate
// does. Passing it to setDisplayFrame() brings the picture back.
SpriteFrame* Sprite::displayFrame() const {
    if (!m_texture) return nullptr;
    SpriteFrame* frame =
        SpriteFrame::createWithTexture(m_texture, m_rect, m_rotated, m_offset, getContentSize());
    if (frame) frame->setName(m_pictureName);
    return frame;
}

void Sprite::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    if (!m_texture || m_rect.size.width <= 0 || m_rect.size.height <= 0) return;
    TextureQuad quad;
    quad.source = m_rect;
    quad.rotated = m_rotated;
    // For a box 100 wide with a picture 60 wide at x = 25, a horizontal flip moves it to 100 - 25
    // - 60 = 15; the quad's flip flags take care of the pixels inside.
    const Size& content = getContentSize();
    // A flip mirrors the whole content box, trim offset included.
    float x =
        isFlipX() ? content.width - m_offsetPosition.x - m_rect.size.width : m_offsetPosition.x;
    float y =
        isFlipY() ? content.height - m_offsetPosition.y - m_rect.size.height : m_offsetPosition.y;
    quad.dest = Rect(x, y, m_rect.size.width, m_rect.size.height);
    quad.color = getColor();
    quad.opacity = getOpacity();
    quad.flipX = isFlipX();
    quad.flipY = isFlipY();
    renderer.drawQuad(*m_texture, quad, nodeToWorld);
}

}  // namespace engine
