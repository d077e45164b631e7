#pragma once
// LayerBg: a coloured rectangle with an optional frame, the self-drawn ground of the
// layout editor's buttons, panels and notices (no picture needed). It keeps its own copy
// of the LayerBgObj it was made from. Owned by its parent like any layer; drawn in the
// Director's draw step.

#include "engine/Layer.h"
#include "engine/Types.h"

// The description of a rectangle; a plain value, copied.
struct LayerBgObj {
    engine::Size size{150, 50};                  // width and height, design units
    engine::Color4B bgColor{22, 105, 27, 255};   // fill
    engine::Color4B lineColor{22, 95, 27, 255};  // frame
    float lineWidth = 3.0f;                      // frame line width, design units
    bool isDrawLine = false;                     // draw the frame
};

class LayerBg : public engine::LayerColor {
public:
    static LayerBg* create(const LayerBgObj& obj);
    bool init(const LayerBgObj& obj);
    using engine::LayerColor::init;

    // Sets the fill colour and refills the layer at its current size.
    void updateColor(const engine::Color4B& color);
    const LayerBgObj& getLayerBgObj() const { return m_obj; }

    // The fill, then (when asked for) a closed outline along the edges, centred on them.
    void draw(engine::Renderer& renderer, const engine::AffineTransform& nodeToWorld) override;

private:
    LayerBgObj m_obj;
};
