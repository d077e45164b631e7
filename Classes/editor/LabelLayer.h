#pragma once
// LabelLayer: the element panel of a text label ("label"): a name and the label's text.
// As SpriteLayer in every other way.

#include <string>

#include "editor/SpriteLayer.h"

class LabelLayer : public SpriteLayer {
public:
    static LabelLayer* create();
    LabelLayer();
    void ShowEdit() override;

    // The entered text.
    std::string m_text;
};
