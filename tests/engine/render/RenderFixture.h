#pragma once
// RenderFixture: engine tests that load pictures and draw them. Resources come from
// tests/data/render/ (so "quad.png" is that fixture), the caches start and end empty, log
// lines are captured, and an off-screen software renderer of a chosen size draws the
// nodes; pixels are read back top-left origin.
//
// Fixture pictures (1 pixel = 1 design unit):
//   quad.png     40x20: red top-left, green top-right, blue bottom-left, white bottom-right
//   sheet.plist  frames Plain.png (quad), Turned.png (quad stored rotated), Trimmed.png
//                (10x10 yellow in a 20x20 original, offset {2,-3})
//   digits.png   cells 10x12, two per row: '0' red, '1' green, '2' blue, '3' white
//   nine.png     30x30: corners red/green/blue/yellow (TL/TR/BL/BR), edges grey, centre black

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/FileUtils.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/SdlRenderer.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"

class RenderFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        const char* data = std::getenv("HOOF_TEST_DATA");
        ASSERT_NE(data, nullptr) << "HOOF_TEST_DATA is not set";
        engine::FileUtils::getInstance().setResourceRoot(std::string(data) + "/render");
        engine::TextureCache::getInstance().removeAllTextures();
        engine::SpriteFrameCache::getInstance().removeSpriteFrames();
        m_oldSink =
            engine::setLogSink([this](const std::string& line) { logLines.push_back(line); });
    }
    void TearDown() override {
        engine::setLogSink(m_oldSink);
        m_renderer.reset();
        engine::SpriteFrameCache::getInstance().removeSpriteFrames();
        engine::TextureCache::getInstance().removeAllTextures();
        engine::FileUtils::getInstance().reset();
        EngineFixture::TearDown();
    }

    // A software renderer drawing into width x height pixels, the design area `design`
    // (default: the same size) fitted show-all.
    engine::SdlRenderer& renderer(int width, int height, engine::Size design = {}) {
        std::string error;
        m_renderer = engine::SdlRenderer::createOffscreen(width, height, &error);
        EXPECT_NE(m_renderer, nullptr) << error;
        if (design.width > 0) m_renderer->setDesignSize(design);
        return *m_renderer;
    }
    // Draws the node (as the root) in one frame and reads the output back.
    std::unique_ptr<engine::Image> drawn(engine::Node& node) {
        m_renderer->beginFrame();
        node.visit(*m_renderer, engine::AffineTransform::identity());
        m_renderer->endFrame();
        return m_renderer->readPixels();
    }

    std::size_t logCount(const std::string& fragment) const {
        std::size_t n = 0;
        for (const std::string& line : logLines)
            n += line.find(fragment) != std::string::npos;
        return n;
    }

    std::vector<std::string> logLines;

private:
    engine::LogSink m_oldSink;
    std::unique_ptr<engine::SdlRenderer> m_renderer;
};

// Colour comparisons with a little slack for filtering at edges.
inline bool near(engine::Color4B a, engine::Color4B b, int slack = 8) {
    auto d = [](int x, int y) { return x > y ? x - y : y - x; };
    return d(a.r, b.r) <= slack && d(a.g, b.g) <= slack && d(a.b, b.b) <= slack &&
           d(a.a, b.a) <= slack;
}

inline std::string str(engine::Color4B c) {
    char text[32];
    std::snprintf(text, sizeof text, "(%d,%d,%d,%d)", c.r, c.g, c.b, c.a);
    return text;
}

namespace colours {
constexpr engine::Color4B kRed{255, 0, 0, 255};
constexpr engine::Color4B kGreen{0, 255, 0, 255};
constexpr engine::Color4B kBlue{0, 0, 255, 255};
constexpr engine::Color4B kWhite{255, 255, 255, 255};
constexpr engine::Color4B kYellow{255, 255, 0, 255};
constexpr engine::Color4B kBlack{0, 0, 0, 255};
constexpr engine::Color4B kGrey{128, 128, 128, 255};
}  // namespace colours
