#pragma once
// Sprite: a node that shows a picture: a whole file, a rectangle of it (texture-rect
// slices such as a progress bar's filled part), or a sprite-sheet frame. Its anchor is
// the centre and its content size is the picture's (the frame's original size), 1 texture
// pixel = 1 design unit. A picture that cannot be found shows as the placeholder checker,
// never as a crash. Made by create(...) (autoreleased) and owned by its parent; drawn in
// the Director's draw step.
//
//   auto* bar = Sprite::create("GameInterface/Bar.png");
//   bar->setTextureRect(Rect(0, 0, w * progress, h));   // texture pixels

#include <string>

#include "engine/Node.h"

namespace engine {

class SpriteFrame;
class Texture;

class Sprite : public Node {
public:
    // A sprite with no picture (draws nothing, content size zero).
    static Sprite* create();
    static Sprite* create(const std::string& filename);
    // A rectangle of the file's picture (texture pixels, origin top left).
    static Sprite* create(const std::string& filename, const Rect& rect);
    static Sprite* createWithTexture(Texture* texture);
    static Sprite* createWithTexture(Texture* texture, const Rect& rect);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    // A frame of a loaded sheet; the placeholder (named after the frame) when no loaded
    // sheet has it.
    static Sprite* createWithSpriteFrameName(const std::string& name);

    bool init() override;
    bool init(const std::string& filename);
    bool init(const std::string& filename, const Rect& rect);
    bool init(Texture* texture, const Rect& rect);
    bool init(SpriteFrame* frame);
    Sprite();
    ~Sprite() override;

    Texture* getTexture() const { return m_texture; }
    // Shows the whole texture (null: nothing).
    void setTexture(Texture* texture);
    // Shows a rectangle of the current texture (texture pixels, origin top left); the
    // content size becomes the rectangle's size. The rectangle is clipped to the texture.
    void setTextureRect(const Rect& rect);
    // The general form: a possibly rotated rectangle of a frame whose untrimmed size is
    // `originalSize` (the content size).
    void setTextureRect(const Rect& rect, bool rotated, const Size& originalSize);
    const Rect& getTextureRect() const { return m_rect; }
    bool isTextureRectRotated() const { return m_rotated; }
    // Where the shown rectangle sits in the content box (design units, y up).
    const Vec2& getOffsetPosition() const { return m_offsetPosition; }

    // Shows the frame: its texture, rectangle, trim offset and original size.
    void setDisplayFrame(SpriteFrame* frame);
    void setSpriteFrame(SpriteFrame* frame) { setDisplayFrame(frame); }
    void setSpriteFrame(const std::string& frameName);
    bool isFrameDisplayed(const SpriteFrame* frame) const;
    // A new (autoreleased) frame describing what the sprite shows now.
    SpriteFrame* displayFrame() const;

    // The file or frame name shown ("Pig/Ordinary1_1.png", "Back1.png").
    std::string getPictureName() const override { return m_pictureName; }
    void setPictureName(const std::string& name) { m_pictureName = name; }

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

private:
    void clipRectToTexture(Rect& rect) const;

    Texture* m_texture = nullptr;  // retained
    Rect m_rect;
    bool m_rotated = false;
    Vec2 m_offset;  // frame offset (y up)
    Vec2 m_offsetPosition;
    std::string m_pictureName;
};

}  // namespace engine
