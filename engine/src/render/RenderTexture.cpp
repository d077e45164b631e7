/*
 * Draws nodes into an offscreen picture, which can then be read back as an Image or saved as a
 * PNG. init() creates the offscreen renderer the other methods work on. A drawing starts with
 * begin() or beginWithClear(), takes any number of visit() calls and closes with end().
 * saveRunningScene() goes through the whole sequence for the current scene.
 */
#include "engine/RenderTexture.h"

#include <cmath>
#include <cstdint>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/SdlRenderer.h"

namespace engine {

RenderTexture::RenderTexture() = default;
RenderTexture::~RenderTexture() = default;

RenderTexture* RenderTexture::create(int width, int height) {
    return createAutoreleased<RenderTexture>(width, height);
}

bool RenderTexture::init(int width, int height) {
    std::string error;
    m_renderer = SdlRenderer::createOffscreen(width, height, &error);
    if (!m_renderer) {
        log("RenderTexture: cannot make a %dx%d target: %s", width, height, error.c_str());
        return false;
    }
    // Design size and pixel size are made equal: a 320x200 target also has a 320x200 design area.
    m_renderer->setDesignSize(Size(float(width), float(height)));
    m_width = width;
    m_height = height;
    return true;
}

void RenderTexture::begin() {
    beginWithClear(0, 0, 0, 0);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    auto channel = [](float v) {
        // Clamping comes first because the narrowing cast would wrap: 1.2 would give 306 and end
        // up as 50. Inside the range the value is rounded, so 0.5 gives 127.5 and then 128.
        return std::uint8_t(v <= 0 ? 0 : v >= 1 ? 255 : std::lround(v * 255));
    };
    m_renderer->beginFrame();
    m_renderer->clear({channel(r), channel(g), channel(b), channel(a)});
    m_drawing = true;
}

void RenderTexture::visit(Node& node) {
    if (!m_drawing) {
        log("RenderTexture: visit() outside begin()/end() ignored");
        return;
    }
    // The identity takes the place of a parent's transform, so the node is drawn as if it were a
    // root.
    node.visit(*m_renderer, AffineTransform::identity());
}

void RenderTexture::end() {
    // An end() without a matching begin() does nothing.
    if (!m_drawing) return;
    m_renderer->endFrame();
    m_drawing = false;
}

Renderer& RenderTexture::getRenderer() {
    return *m_renderer;
}

std::unique_ptr<Image> RenderTexture::newImage() const {
    return m_renderer->readPixels();
}

// Returns the full path of the written file, or an empty string on failure.
std::string RenderTexture::saveToFile(const std::string& fileName) {
    // The name comes from a setting: it names a file in the writable directory, nothing else.
    if (fileName.empty() || fileName == "." || fileName == ".." ||
        fileName.find('/') != std::string::npos) {
        log("RenderTexture: refusing to save under the name \"%s\" (a bare file name is needed)",
            fileName.c_str());
        return {};
    }
    // No separator is added here, so the writable path has to end with one.
    std::string path = FileUtils::getInstance().getWritablePath() + fileName;
    auto image = newImage();
    // This text is logged when no image could be read back; savePng() replaces it with its own
    // reason.
    std::string error = "cannot read the picture";
    if (!image || !image->savePng(path, &error)) {
        log("RenderTexture: cannot save %s: %s", path.c_str(), error.c_str());
        return {};
    }
    return path;
}

std::string RenderTexture::saveRunningScene(const std::string& fileName) {
    Director& director = Director::getInstance();
    Scene* scene = director.getRunningScene();
    if (!scene) {
        log("RenderTexture: no running scene to save");
        return {};
    }
    const Size win = director.getWinSize();
    RefPtr<RenderTexture> target = create(int(win.width), int(win.height));
    if (!target) return {};
    // Black where the scene draws nothing, as the player sees it.
    target->beginWithClear(0, 0, 0, 1);
    target->visit(*scene);
    target->end();
    return target->saveToFile(fileName);
}

}  // namespace engine
