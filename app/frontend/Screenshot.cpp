#include "frontend/Screenshot.h"

#include "engine/Director.h"
#include "engine/SdlRenderer.h"

namespace frontend {

bool saveScreenshot(const std::string& path, std::string* error) {
    auto& director = engine::Director::getInstance();
    engine::Size frame = director.getFrameSize();
    auto renderer = engine::SdlRenderer::createOffscreen(static_cast<int>(frame.width),
                                                         static_cast<int>(frame.height), error);
    if (!renderer) return false;
    renderer->setDesignSize(director.getWinSize());
    director.drawScene(*renderer);
    if (renderer->savePng(path, error)) return true;
    if (error) *error = "screenshot " + path + ": " + *error;
    return false;
}

}  // namespace frontend
