/*
 * Converts a touch's points through the Director for the view getters, and unlists a delegate from
 * its dispatcher on destruction.
 */
#include "engine/Touch.h"

#include "engine/Director.h"
#include "engine/TouchDispatcher.h"

namespace engine {

Vec2 Touch::getLocationInView() const {
    return Director::getInstance().convertToUI(m_location);
}

Vec2 Touch::getPreviousLocationInView() const {
    return Director::getInstance().convertToUI(m_previous);
}

TouchDelegate::~TouchDelegate() {
    if (m_touchDispatcher) m_touchDispatcher->forget(this);
}

}  // namespace engine
