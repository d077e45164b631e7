#pragma once
// BtnLayer: the element panel of a button ("btn"): its normal and highlighted background
// pictures and a name. As SpriteLayer in every other way.

#include "editor/SpriteLayer.h"

class BtnLayer : public SpriteLayer {
public:
    static BtnLayer* create();
    BtnLayer();
    void ShowEdit() override;
};
