#pragma once
// Layer: a full-window node (content size = window size, ignore anchor on) that can take
// touches and the back key. With touch enabled it registers itself as a targeted touch
// handler (registerWithTouchDispatcher: priority getTouchPriority(), swallowing per
// setSwallowsTouches) when it enters the running scene and unregisters when it leaves;
// with the keypad enabled it hears keyBackClicked() while in the running scene. Owned by
// its parent like any node. LayerColor: a layer filled with one colour.

#include "engine/KeypadDispatcher.h"
#include "engine/Node.h"
#include "engine/Touch.h"

namespace engine {

class Layer : public Node, public TouchDelegate, public KeypadDelegate {
public:
    static Layer* create();
    bool init() override;

    // Touch handling; takes effect at once when running, else on enter. Defaults: off,
    // priority 0, swallowing.
    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return m_touchEnabled; }
    void setTouchPriority(int priority);
    int getTouchPriority() const { return m_touchPriority; }
    void setSwallowsTouches(bool swallows);
    bool isSwallowsTouches() const { return m_swallowsTouches; }
    // Called on enter (and when enabling while running); override to register
    // differently. The base adds this layer as a targeted delegate.
    virtual void registerWithTouchDispatcher();

    // Back key; default off.
    virtual void setKeypadEnabled(bool enabled);
    bool isKeypadEnabled() const { return m_keypadEnabled; }

    void onEnter() override;
    void onExit() override;

private:
    void reregisterTouch();

    bool m_touchEnabled = false;
    int m_touchPriority = 0;
    bool m_swallowsTouches = true;
    bool m_keypadEnabled = false;
};

class LayerColor : public Layer {
public:
    // Window size.
    static LayerColor* create();
    static LayerColor* create(const Color4B& color);
    // Width and height in design units.
    static LayerColor* create(const Color4B& color, float width, float height);
    bool init() override;
    bool init(const Color4B& color);
    bool init(const Color4B& color, float width, float height);

    // The fill: the node's colour with its opacity.
    void setColor4B(const Color4B& color);
    Color4B getColor4B() const;

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;
};

}  // namespace engine
