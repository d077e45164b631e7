#pragma once
// Tip: a pulsing notice, a grey framed rectangle with a wrapped message, that removes
// itself after its lifetime (0: it stays until its owner removes it). It takes no
// touches. The caller adds it to the scene and owns it through its parent; the pulse runs
// in the action step, the removal in the timer step.

#include <string>

#include "engine/Layer.h"

class LayerBg;

class Tip : public engine::Layer {
public:
    static constexpr float kWidth = 370;
    static constexpr float kHeight = 107;
    static constexpr float kPulseSeconds = 0.5f;
    static constexpr float kPulseScale = 1.1f;

    // `lifetime` in seconds; 0 keeps the notice.
    static Tip* create(const std::string& msg, float lifetime);
    bool init(const std::string& msg, float lifetime);
    using engine::Layer::init;

    void setMsg(const std::string& msg);
    // Starts the rectangle's endless pulse.
    void TipAction();
    // Removes the notice (the lifetime's timer).
    void moveTip(float dt);

    LayerBg* getLayerBg() const { return m_bg; }
    const std::string& getMsg() const { return m_msg; }

private:
    LayerBg* m_bg = nullptr;
    std::string m_msg;
};
