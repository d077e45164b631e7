/*
 * Translates SDL keys, mouse events and window coordinates into the game's own terms.
 * MouseTouch::take turns a mouse event into a PointerTouch, using WindowMapping to place it in
 * design units, and queueTouch passes such a touch on to the Director; the caller sits between the
 * two and may send it elsewhere. The only state kept between events is whether the left button is
 * held.
 */
#include "frontend/SdlInput.h"

#include "engine/Director.h"
#include "engine/SdlRenderer.h"

namespace frontend {

std::optional<engine::GameKey> gameKeyFor(SDL_Keycode key) {
    switch (key) {
        case SDLK_LEFT:
        case SDLK_a:
            return engine::GameKey::Left;
        case SDLK_RIGHT:
        case SDLK_d:
            return engine::GameKey::Right;
        case SDLK_SPACE:
            return engine::GameKey::Action;
        case SDLK_p:
            return engine::GameKey::Pause;
        default:
            return std::nullopt;
    }
}

// Window units are scaled to output pixels first, as the two differ on high-density displays; then
// the viewport's offset and scale are taken off and y is flipped. With a 400x600 window, 800x1200
// output, viewport corner at (0, 40), scale 2 and design height 560, (100, 120) becomes pixel
// (200, 240) and then (100, 460). Nothing is clamped, so a point on the letterbox bars lies
// outside the design area.
engine::Vec2 WindowMapping::toDesign(int x, int y) const {
    int windowW = 1, windowH = 1;
    SDL_GetWindowSize(m_window, &windowW, &windowH);
    engine::Size output = m_renderer.getOutputSize();
    float px = static_cast<float>(x) * output.width / static_cast<float>(windowW);
    float py = static_cast<float>(y) * output.height / static_cast<float>(windowH);
    engine::Rect viewport = m_renderer.getViewport();
    float scale = m_renderer.getScale();
    engine::Size design = m_renderer.getDesignSize();
    return {(px - viewport.getMinX()) / scale, design.height - (py - viewport.getMinY()) / scale};
}

engine::Vec2 WindowMapping::toWindow(engine::Vec2 point) const {
    int windowW = 1, windowH = 1;
    SDL_GetWindowSize(m_window, &windowW, &windowH);
    engine::Size output = m_renderer.getOutputSize();
    engine::Rect viewport = m_renderer.getViewport();
    float scale = m_renderer.getScale();
    engine::Size design = m_renderer.getDesignSize();
    float px = viewport.getMinX() + point.x * scale;
    float py = viewport.getMinY() + (design.height - point.y) * scale;
    return {px * static_cast<float>(windowW) / output.width,
            py * static_cast<float>(windowH) / output.height};
}

std::optional<PointerTouch> MouseTouch::take(const SDL_Event& event, const WindowMapping& mapping) {
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button != SDL_BUTTON_LEFT) return std::nullopt;
            m_held = true;
            return PointerTouch{TouchPhase::Began,
                                mapping.toDesign(event.button.x, event.button.y)};
        case SDL_MOUSEMOTION:
            if (!m_held) return std::nullopt;
            return PointerTouch{TouchPhase::Moved,
                                mapping.toDesign(event.motion.x, event.motion.y)};
        case SDL_MOUSEBUTTONUP:
            // A release counts only after a press that was taken, so each Ended has its Began.
            if (event.button.button != SDL_BUTTON_LEFT || !m_held) return std::nullopt;
            m_held = false;
            return PointerTouch{TouchPhase::Ended,
                                mapping.toDesign(event.button.x, event.button.y)};
        default:
            return std::nullopt;
    }
}

void queueTouch(const PointerTouch& touch) {
    auto& director = engine::Director::getInstance();
    switch (touch.phase) {
        case TouchPhase::Began:
            director.queueTouchBegan(touch.point);
            break;
        case TouchPhase::Moved:
            director.queueTouchMoved(touch.point);
            break;
        case TouchPhase::Ended:
            director.queueTouchEnded(touch.point);
            break;
    }
}

}  // namespace frontend
