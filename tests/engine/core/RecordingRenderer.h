/*
 * Takes the place of a drawing back end in tests: it counts frames and quads and keeps the filled
 * rectangles in call order. Clips are ignored, and the totals run on across frames.
 */
#pragma once
// A Renderer that records what is drawn, for tests of the drawing order and the frame.

#include <string>
#include <vector>

#include "engine/Renderer.h"

class RecordingRenderer : public engine::Renderer {
public:
    struct Fill {
        // In the caller's own space; toWorld is kept beside it, not applied.
        engine::Rect rect;
        engine::AffineTransform toWorld;
        engine::Color4B color;
    };

    void beginFrame() override { ++frames; }
    void endFrame() override { ++endedFrames; }
    void drawQuad(engine::Texture&, const engine::TextureQuad&,
                  const engine::AffineTransform&) override {
        ++quads;
    }
    void fillRect(const engine::Rect& rect, const engine::AffineTransform& toWorld,
                  engine::Color4B color) override {
        fills.push_back({rect, toWorld, color});
    }
    void pushClip(const engine::Rect&) override {}
    void popClip() override {}

    int frames = 0;
    int endedFrames = 0;
    int quads = 0;
    std::vector<Fill> fills;
};
