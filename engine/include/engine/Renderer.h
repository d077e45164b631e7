#pragma once
// Renderer: what nodes draw through. The scene is drawn in design units (origin bottom
// left, y up); the renderer maps them to the output (window or off-screen picture) with
// the Director's show-all fit, letterboxing the rest. One implementation on SDL's 2D
// renderer (SdlRenderer.h) serves the desktop (GPU) and headless runs (software). Drawn
// only on the main thread, between beginFrame() and endFrame(), in the Director's draw
// step. Nodes never own a renderer; the front end does.

#include <cstdint>

#include "engine/Types.h"

namespace engine {

class Texture;

// One textured rectangle of a node.
struct TextureQuad {
    // Where the picture lies in the texture: texture pixels, origin top left. For a
    // rotated source the picture is stored turned 90 degrees clockwise, so it covers
    // source.size.height x source.size.width pixels of the texture; `source.size` is
    // always the upright size.
    Rect source;
    bool rotated = false;
    // The rectangle it covers in the node's content space (design units, y up).
    Rect dest;
    Color3B color = Color3B::white();
    std::uint8_t opacity = 255;
    // Mirror the picture inside `dest`.
    bool flipX = false;
    bool flipY = false;
};

class Renderer {
public:
    virtual ~Renderer() = default;

    // Clears the whole output (letterbox bars black) and prepares a frame.
    virtual void beginFrame() = 0;
    // Shows (window) or finishes (off-screen) the frame.
    virtual void endFrame() = 0;

    // Draws the quad; `nodeToWorld` maps the node's content space to the scene's. Colour
    // modulation and opacity apply.
    virtual void drawQuad(Texture& texture, const TextureQuad& quad,
                          const AffineTransform& nodeToWorld) = 0;

    // Draws the `source` rectangle of the texture (texture pixels, origin top left) as a
    // quad spanning (0,0)-(size) in a node's content space; `nodeToWorld` maps that space
    // to the scene's. Colour modulation and opacity apply; flips mirror the quad.
    void drawTexture(Texture& texture, const Rect& source, const Size& size,
                     const AffineTransform& nodeToWorld, Color3B color, std::uint8_t opacity,
                     bool flipX, bool flipY) {
        TextureQuad quad;
        quad.source = source;
        quad.dest = Rect(0, 0, size.width, size.height);
        quad.color = color;
        quad.opacity = opacity;
        quad.flipX = flipX;
        quad.flipY = flipY;
        drawQuad(texture, quad, nodeToWorld);
    }
    // Fills the rectangle (content space) with a colour (alpha blended).
    virtual void fillRect(const Rect& rect, const AffineTransform& nodeToWorld, Color4B color) = 0;
    // Restricts drawing to a rectangle given in scene space (nested clips intersect).
    virtual void pushClip(const Rect& sceneRect) = 0;
    virtual void popClip() = 0;
};

}  // namespace engine
