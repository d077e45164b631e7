#pragma once
// RenderTexture: draws nodes into an off-screen picture of a fixed size (its own software
// SdlRenderer, design units = pixels), reads it back and saves it as PNG in FileUtils'
// writable directory. The game's share screenshot: render the running scene at the
// window's size, save, release. Reference counted (create() is autoreleased); main thread.
//
//   auto* target = RenderTexture::create(int(win.width), int(win.height));
//   target->begin();
//   target->visit(*Director::getInstance().getRunningScene());
//   target->end();
//   std::string path = target->saveToFile("share.png");

#include <memory>
#include <string>

#include "engine/Ref.h"
#include "engine/Types.h"

namespace engine {

class Image;
class Node;
class Renderer;
class SdlRenderer;

class RenderTexture : public Ref {
public:
    // width x height pixels, both > 0; null when the target cannot be made.
    static RenderTexture* create(int width, int height);
    bool init(int width, int height);
    RenderTexture();
    ~RenderTexture() override;

    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }

    // Starts drawing, clearing to transparent black (or the colour given).
    void begin();
    void beginWithClear(float r, float g, float b, float a);
    // Draws a node and its subtree as if it were the root of the scene (its own position,
    // scale and rotation apply). Only between begin() and end().
    void visit(Node& node);
    void end();
    // The renderer, for drawing by hand between begin() and end().
    Renderer& getRenderer();

    // What was drawn (RGBA); null when nothing can be read.
    std::unique_ptr<Image> newImage() const;
    // Writes the picture as PNG to FileUtils' writable directory + fileName (a bare name;
    // a name with a path component is refused). Returns the full path, or "" on failure
    // (logged).
    std::string saveToFile(const std::string& fileName);

    // The running scene drawn at the window size (design resolution, truncated to whole
    // pixels) on opaque black and saved as above; "" when there is no running scene or
    // saving fails.
    static std::string saveRunningScene(const std::string& fileName);

private:
    std::unique_ptr<SdlRenderer> m_renderer;
    int m_width = 0;
    int m_height = 0;
    bool m_drawing = false;
};

}  // namespace engine
