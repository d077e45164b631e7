/*
 * A window-sized node that can receive touches and keys while it is on stage. The enabled flags
 * record what is wanted, while the registration itself exists only between onEnter and onExit:
 * setters act at once on a running layer and otherwise leave the work to onEnter. LayerColor adds
 * a filled rectangle in the node's own colour and opacity.
 */
#include "engine/Layer.h"

#include "engine/Director.h"
#include "engine/KeypadDispatcher.h"
#include "engine/Renderer.h"
#include "engine/TouchDispatcher.h"

namespace engine {

Layer* Layer::create() {
    return createAutoreleased<Layer>();
}

bool Layer::init() {
    if (!Node::init()) return false;
    ignoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(Director::getInstance().getWinSize());
    return true;
}

// Priority and swallowing are handed over at registration, so a later change of either has to go
// through reregisterTouch.
void Layer::registerWithTouchDispatcher() {
    Director::getInstance().getTouchDispatcher()->addTargetedDelegate(this, m_touchPriority,
                                                                      m_swallowsTouches);
}

void Layer::setTouchEnabled(bool enabled) {
    if (enabled == m_touchEnabled) return;
    m_touchEnabled = enabled;
    // Off stage only the flag changes; registering here as well would have onEnter do it a second
    // time.
    if (!isRunning()) return;
    if (enabled)
        registerWithTouchDispatcher();
    else
        Director::getInstance().getTouchDispatcher()->removeDelegate(this);
}

// Removes and adds again so that the dispatcher gets the new settings. This gives up the layer's
// old registration, so its place among delegates of equal priority may change.
void Layer::reregisterTouch() {
    if (m_touchEnabled && isRunning()) {
        Director::getInstance().getTouchDispatcher()->removeDelegate(this);
        registerWithTouchDispatcher();
    }
}

void Layer::setTouchPriority(int priority) {
    if (priority == m_touchPriority) return;
    m_touchPriority = priority;
    reregisterTouch();
}

void Layer::setSwallowsTouches(bool swallows) {
    if (swallows == m_swallowsTouches) return;
    m_swallowsTouches = swallows;
    reregisterTouch();
}

void Layer::setKeypadEnabled(bool enabled) {
    if (enabled == m_keypadEnabled) return;
    m_keypadEnabled = enabled;
    if (!isRunning()) return;
    KeypadDispatcher* keypad = Director::getInstance().getKeypadDispatcher();
    if (enabled)
        keypad->addDelegate(this);
    else
        keypad->removeDelegate(this);
}

void Layer::onEnter() {
    // Handlers first, so that children entering now register after (and are served
    // before) their layer at equal priority.
    if (m_touchEnabled) registerWithTouchDispatcher();
    if (m_keypadEnabled) Director::getInstance().getKeypadDispatcher()->addDelegate(this);
    Node::onEnter();
}

// The flags stay set, so a layer that enters again, for instance when a scene pushed over it is
// popped, registers itself once more.
void Layer::onExit() {
    if (m_touchEnabled) Director::getInstance().getTouchDispatcher()->removeDelegate(this);
    if (m_keypadEnabled) Director::getInstance().getKeypadDispatcher()->removeDelegate(this);
    Node::onExit();
}

// ---- LayerColor ---------------------------------------------------------------------

LayerColor* LayerColor::create() {
    return createAutoreleased<LayerColor>();
}

LayerColor* LayerColor::create(const Color4B& color) {
    return createAutoreleased<LayerColor>(color);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    return createAutoreleased<LayerColor>(color, width, height);
}

// The shorter forms fill in defaults and pass on to the three-argument init: transparent black
// here, the window size in the next.
bool LayerColor::init() {
    return init(Color4B{0, 0, 0, 0});
}

bool LayerColor::init(const Color4B& color) {
    const Size win = Director::getInstance().getWinSize();
    return init(color, win.width, win.height);
}

bool LayerColor::init(const Color4B& color, float width, float height) {
    if (!Layer::init()) return false;
    // Must follow Layer::init, which sets the content size to that of the window.
    setContentSize({width, height});
    setColor4B(color);
    return true;
}

// Colour and alpha are stored in the node's own colour and opacity, not in a separate field. A
// fade that changes the opacity therefore shows in the next draw, which reads both back through
// getColor4B.
void LayerColor::setColor4B(const Color4B& color) {
    setColor({color.r, color.g, color.b});
    setOpacity(color.a);
}

Color4B LayerColor::getColor4B() const {
    const Color3B& c = getColor();
    return {c.r, c.g, c.b, getOpacity()};
}

void LayerColor::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    // A fully transparent layer costs no fill but still takes touches if they are enabled.
    if (getOpacity() == 0) return;
    const Size& size = getContentSize();
    // The rectangle is in the layer's own coordinates, from its origin; nodeToWorld places it.
    renderer.fillRect(Rect(0, 0, size.width, size.height), nodeToWorld, getColor4B());
}

}  // namespace engine
