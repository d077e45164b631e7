/*
 * Draws a picture stretched to the node's content size as a 3 by 3 grid, so that corners keep
 * their size while edges and centre stretch. The create functions that take a picture lead to
 * setSpriteFrame(), which holds a reference to the frame and sets the first content size; draw()
 * then cuts source and destination into matching patches. Without a frame, or with an empty size,
 * nothing is drawn.
 */
#include "engine/Scale9Sprite.h"

#include <algorithm>

#include "engine/Renderer.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Texture.h"
#include "engine/TextureCache.h"

namespace engine {

Scale9Sprite::Scale9Sprite() = default;

Scale9Sprite::~Scale9Sprite() {
    if (m_frame) m_frame->release();
}

Scale9Sprite* Scale9Sprite::create() {
    return createAutoreleased<Scale9Sprite>();
}

Scale9Sprite* Scale9Sprite::create(const std::string& filename) {
    return createWithSpriteFrame(SpriteFrame::create(filename));
}

Scale9Sprite* Scale9Sprite::create(const std::string& filename, const Rect& rect) {
    return create(filename, rect, Rect());
}

Scale9Sprite* Scale9Sprite::create(const std::string& filename, const Rect& rect,
                                   const Rect& capInsets) {
    return createAutoreleased<Scale9Sprite>(SpriteFrame::create(filename, rect), capInsets);
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    return createAutoreleased<Scale9Sprite>(frame, Rect());
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::getInstance().getSpriteFrameByName(name);
    // An unknown name still gives a sprite: a placeholder texture stands in and its frame carries
    // the requested name for getPictureName().
    if (!frame) {
        frame = SpriteFrame::createWithTexture(
            Texture::createPlaceholder(name),
            Rect(0, 0, Texture::kPlaceholderSize, Texture::kPlaceholderSize));
        if (frame) frame->setName(name);
    }
    return createWithSpriteFrame(frame);
}

bool Scale9Sprite::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

bool Scale9Sprite::init(SpriteFrame* frame, const Rect& capInsets) {
    if (!frame || !init()) return false;
    m_capInsets = capInsets;
    setSpriteFrame(frame);
    return true;
}

void Scale9Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (frame == m_frame) return;
    const bool hadPicture = m_frame != nullptr;
    // Taking the new reference before dropping the old one keeps the new frame alive if the old
    // one was what held it.
    if (frame) frame->retain();
    if (m_frame) m_frame->release();
    m_frame = frame;
    // Just the first picture sets the size; a later swap keeps the size the box was stretched to.
    if (!hadPicture && frame) Node::setContentSize(frame->getOriginalSize());
}

void Scale9Sprite::setContentSize(const Size& size) {
    // Negative sizes become zero, which draw() skips.
    Node::setContentSize(Size(std::max(0.0f, size.width), std::max(0.0f, size.height)));
}

Size Scale9Sprite::getOriginalSize() const {
    return m_frame ? m_frame->getOriginalSize() : Size();
}

std::string Scale9Sprite::getPictureName() const {
    return m_frame ? m_frame->getName() : std::string();
}

void Scale9Sprite::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    if (!m_frame || !m_frame->getTexture()) return;
    const Size target = getContentSize();
    if (target.width <= 0 || target.height <= 0) return;
    const Rect frameRect = m_frame->getRect();
    const float w = frameRect.size.width, h = frameRect.size.height;
    if (w <= 0 || h <= 0) return;

    // The centre part in picture pixels (origin top left); thirds when none is set.
    Rect centre = m_capInsets;
    if (centre.size.width <= 0 || centre.size.height <= 0)
        centre = Rect(w / 3, h / 3, w / 3, h / 3);
    // Each margin is limited to what the opposite one leaves, so left + right never exceeds w. A
    // 30 by 30 picture without insets gets margins of 10 on every side.
    float left = std::clamp(centre.getMinX(), 0.0f, w);
    float right = std::clamp(w - centre.getMaxX(), 0.0f, w - left);
    float top = std::clamp(centre.getMinY(), 0.0f, h);
    float bottom = std::clamp(h - centre.getMaxY(), 0.0f, h - top);

    // Corners keep their size unless two of them do not fit; then they shrink in proportion.
    float kx = left + right > target.width ? target.width / (left + right) : 1;
    float ky = top + bottom > target.height ? target.height / (top + bottom) : 1;
    const float srcX[4] = {0, left, w - right, w};
    const float srcY[4] = {0, top, h - bottom, h};
    // A box 100 wide with margins of 10 gives 0, 10, 90, 100. A box 10 wide halves them (kx = 0.5)
    // to 0, 5, 5, 10, and the middle column vanishes.
    const float dstX[4] = {0, left * kx, target.width - right * kx, target.width};
    // Content space is y up: the picture's top row is at the top of the box.
    const float dstY[4] = {target.height, target.height - top * ky, bottom * ky, 0};

    Texture& texture = *m_frame->getTexture();
    TextureQuad quad;
    quad.color = getColor();
    quad.opacity = getOpacity();
    quad.flipX = isFlipX();
    quad.flipY = isFlipY();
    // For a rotated frame, w and h are still the upright size. A 10 by 5 patch at (0, 0) of a
    // picture 20 high starts 20 - 0 - 5 = 15 to the right in the stored rectangle.
    quad.rotated = m_frame->isRotated();
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const float sx = srcX[col], sy = srcY[row];
            const float sw = srcX[col + 1] - sx, sh = srcY[row + 1] - sy;
            const float dw = dstX[col + 1] - dstX[col], dh = dstY[row] - dstY[row + 1];
            // Empty patches are normal, for instance the centre of a shrunken box or a side with
            // no margin.
            if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) continue;
            // A rotated frame stores the upright picture turned 90 degrees clockwise:
            // upright (x, y) lies at (h - y, x) of the stored rectangle.
            if (!quad.rotated)
                quad.source = Rect(frameRect.origin.x + sx, frameRect.origin.y + sy, sw, sh);
            else
                quad.source =
                    Rect(frameRect.origin.x + (h - sy - sh), frameRect.origin.y + sx, sw, sh);
            // Flipping mirrors the position of each patch in the box, while the quad's flags
            // mirror its contents: in a box 100 wide, a left column 10 wide moves to x = 90.
            float dx = isFlipX() ? target.width - dstX[col + 1] : dstX[col];
            float dy = isFlipY() ? target.height - dstY[row] : dstY[row + 1];
            quad.dest = Rect(dx, dy, dw, dh);
            renderer.drawQuad(texture, quad, nodeToWorld);
        }
    }
}

}  // namespace engine
