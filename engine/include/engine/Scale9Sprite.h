#pragma once
// Scale9Sprite: a picture stretched to a preferred size with its corners kept: the picture
// is cut into 3 x 3 parts by the cap insets; corners keep their size, edges stretch along
// one axis, the centre along both. Without cap insets each side is cut in thirds. When
// the preferred size is smaller than two corners, the corners shrink in proportion. From a
// file, a rectangle of one, or a sprite-sheet frame (placeholder when missing). The
// content size is the preferred size (initially the picture's). Made by create(...),
// owned by its parent (often a ControlButton or EditBox).

#include <string>

#include "engine/Node.h"

namespace engine {

class SpriteFrame;
class Texture;

class Scale9Sprite : public Node {
public:
    // No picture yet (draws nothing).
    static Scale9Sprite* create();
    static Scale9Sprite* create(const std::string& filename);
    // A rectangle of the file (texture pixels), optionally with cap insets.
    static Scale9Sprite* create(const std::string& filename, const Rect& rect);
    static Scale9Sprite* create(const std::string& filename, const Rect& rect,
                                const Rect& capInsets);
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Scale9Sprite* createWithSpriteFrameName(const std::string& name);

    bool init() override;
    bool init(SpriteFrame* frame, const Rect& capInsets);
    Scale9Sprite();
    ~Scale9Sprite() override;

    // Replaces the picture (keeps the preferred size when one was set).
    void setSpriteFrame(SpriteFrame* frame);
    SpriteFrame* getSpriteFrame() const { return m_frame; }

    // The size drawn (design units); the same as the content size.
    const Size& getPreferredSize() const { return getContentSize(); }
    void setPreferredSize(const Size& size) { setContentSize(size); }
    void setContentSize(const Size& size) override;
    // The picture's own size.
    Size getOriginalSize() const;

    // The centre part in picture pixels (origin top left of the picture); a zero rect
    // means thirds.
    const Rect& getCapInsets() const { return m_capInsets; }
    void setCapInsets(const Rect& insets) { m_capInsets = insets; }

    std::string getPictureName() const override;

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

private:
    SpriteFrame* m_frame = nullptr;  // retained
    Rect m_capInsets;
};

}  // namespace engine
