#pragma once
// SdlRenderer: the Renderer on SDL's 2D renderer. Off-screen (headless runs, pictures,
// RenderTexture): SDL's software renderer drawing into a surface, so pictures are the same
// on every machine and no display is needed. Desktop: the window's renderer (accelerated,
// vsync off: the front end paces; software when no accelerated one exists).
//
// The design area (design units, y up) is fitted show-all into the output: scaled by
// min(outW / designW, outH / designH), centred, the bars black; nothing draws outside it.
// Sprites go through SDL_RenderCopyExF (rotation, flips, alpha and colour modulation, the
// latter only for colours other than white); SDL_RenderGeometry only for transforms a
// rotated rectangle cannot express (skew). Opaque pictures are copied without blending;
// large upright pictures with alpha (road overlays) are copied tile by tile, skipping the
// fully transparent tiles and copying the opaque ones without blending.
// Owned by the front end (or a RenderTexture) through std::unique_ptr; main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Renderer.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Window;

namespace engine {

class Image;

class SdlRenderer : public Renderer {
public:
    // Software rendering into a width x height picture; null (and *error) on failure.
    static std::unique_ptr<SdlRenderer> createOffscreen(int width, int height,
                                                        std::string* error = nullptr);
    // Rendering into the window (not owned; must outlive the renderer).
    static std::unique_ptr<SdlRenderer> createForWindow(SDL_Window* window,
                                                        std::string* error = nullptr);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    // The design area (design units); until set, the output size.
    void setDesignSize(const Size& size);
    Size getDesignSize() const;
    // Output pixels now (a window may have been resized).
    Size getOutputSize() const;
    // The show-all fit: where the design area lies in the output (pixels, origin top
    // left) and pixels per design unit.
    Rect getViewport() const;
    float getScale() const;
    static Rect showAllViewport(const Size& design, const Size& output);

    // Renderer
    void beginFrame() override;
    void endFrame() override;
    void drawQuad(Texture& texture, const TextureQuad& quad,
                  const AffineTransform& nodeToWorld) override;
    void fillRect(const Rect& rect, const AffineTransform& nodeToWorld, Color4B color) override;
    void pushClip(const Rect& sceneRect) override;
    void popClip() override;

    // Clears the whole output to a colour (beginFrame clears to black).
    void clear(Color4B color);
    // The output as it is now (after the commands so far), RGBA; null on failure.
    std::unique_ptr<Image> readPixels();
    bool savePng(const std::string& path, std::string* error = nullptr);

    // What was drawn since beginFrame, by path (tests and benchmarks read it).
    struct Stats {
        unsigned copies = 0;    // SDL_RenderCopyExF
        unsigned geometry = 0;  // SDL_RenderGeometry quads
        unsigned fills = 0;
        unsigned culled = 0;  // quads wholly outside the output
    };
    const Stats& getStats() const { return m_stats; }

    SDL_Renderer* getSdlRenderer() const { return m_renderer; }
    // Never reused within a process; textures key their native copies by it.
    std::uint64_t getId() const { return m_id; }

private:
    SdlRenderer(SDL_Renderer* renderer, SDL_Surface* target);
    void* nativeFor(Texture& texture, std::uint8_t alpha, Color3B color, bool blendAnyway = false);
    void applyClip();

    SDL_Renderer* m_renderer = nullptr;
    SDL_Surface* m_target = nullptr;  // owned, off-screen only
    std::uint64_t m_id = 0;
    Size m_designSize;
    bool m_designSet = false;
    // Cached per frame: design -> output pixel mapping.
    Rect m_viewport;
    float m_scale = 1;
    std::vector<Rect> m_clips;  // output pixels, already intersected
    Stats m_stats;
};

}  // namespace engine
