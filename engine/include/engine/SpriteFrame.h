#pragma once
// SpriteFrame: one picture inside a texture: a rectangle of a sprite sheet or a whole
// file. Sprites show frames, animations step through them, the SpriteFrameCache keeps
// the frames of loaded sheets by name. Reference counted; retains its texture.
//
// Geometry, in texture pixels (1 pixel = 1 design unit):
// - rect: where the picture lies in the texture (origin top left); its size is the upright
//   size even when the picture is stored rotated (then it covers height x width pixels);
// - originalSize: the picture before transparent borders were trimmed away;
// - offset: centre of the trimmed rectangle minus centre of the original one (y up).

#include <string>

#include "engine/Ref.h"
#include "engine/Types.h"

namespace engine {

class Texture;

class SpriteFrame : public Ref {
public:
    // A rectangle of a picture file (the file's texture comes from the TextureCache).
    static SpriteFrame* create(const std::string& filename, const Rect& rect);
    // The whole picture file.
    static SpriteFrame* create(const std::string& filename);
    static SpriteFrame* createWithTexture(Texture* texture, const Rect& rect);
    static SpriteFrame* createWithTexture(Texture* texture, const Rect& rect, bool rotated,
                                          const Vec2& offset, const Size& originalSize);
    bool init(Texture* texture, const Rect& rect, bool rotated, const Vec2& offset,
              const Size& originalSize);
    SpriteFrame();
    ~SpriteFrame() override;

    Texture* getTexture() const { return m_texture; }
    const Rect& getRect() const { return m_rect; }
    bool isRotated() const { return m_rotated; }
    const Vec2& getOffset() const { return m_offset; }
    const Size& getOriginalSize() const { return m_originalSize; }
    // The frame's name in its sheet ("Back1.png") or the file it shows; for the dump.
    const std::string& getName() const { return m_name; }
    void setName(const std::string& name) { m_name = name; }

private:
    Texture* m_texture = nullptr;  // retained
    Rect m_rect;
    bool m_rotated = false;
    Vec2 m_offset;
    Size m_originalSize;
    std::string m_name;
};

}  // namespace engine
