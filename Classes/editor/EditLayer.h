#pragma once
// EditLayer: the element panel of an edit box ("edit"): its background picture, a name
// and the text it starts with. As SpriteLayer in every other way.

#include <string>

#include "editor/SpriteLayer.h"

class EditLayer : public SpriteLayer {
public:
    static EditLayer* create();
    EditLayer();
    void ShowEdit() override;

    // The entered text.
    std::string m_text;
};
