/*
 * Draws the running scene a second time, into a renderer of its own, and saves that picture. The
 * file name is checked before anything is drawn, so a bad name costs no rendering.
 */
#include "frontend/Screenshot.h"

#include <cctype>
#include <string_view>

#include "engine/Director.h"
#include "engine/SdlRenderer.h"

namespace frontend {

bool isPngFileName(const std::string& path) {
    static constexpr std::string_view kExtension = ".png";
    // The name must be longer than the extension, so a bare ".png" is refused; this also keeps the
    // subtraction below from wrapping.
    if (path.size() <= kExtension.size() || path.back() == '/') return false;
    std::string_view tail = std::string_view(path).substr(path.size() - kExtension.size());
    for (size_t i = 0; i < kExtension.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(tail[i])) != kExtension[i]) return false;
    return true;
}

bool saveScreenshot(const std::string& path, std::string* error) {
    if (!isPngFileName(path)) {
        if (error) *error = "screenshot " + path + ": screenshots are PNG; name the file *.png";
        return false;
    }
    auto& director = engine::Director::getInstance();
    engine::Size frame = director.getFrameSize();
    auto renderer = engine::SdlRenderer::createOffscreen(static_cast<int>(frame.width),
                                                         static_cast<int>(frame.height), error);
    if (!renderer) return false;
    // Set before drawing: the scene is laid out in design units, while the picture has the frame's
    // pixels.
    renderer->setDesignSize(director.getWinSize());
    director.drawScene(*renderer);
    if (renderer->savePng(path, error)) return true;
    if (error) *error = "screenshot " + path + ": " + *error;
    return false;
}

}  // namespace frontend
