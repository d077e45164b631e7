/*
 * Fills the button panel with three inputs, bound to the picture paths and name inherited from
 * SpriteLayer.
 */
#include "editor/BtnLayer.h"

#include "editor/ExItem.h"

BtnLayer::BtnLayer() : SpriteLayer("btn", ExItem::kBtn) {}

BtnLayer* BtnLayer::create() {
    return engine::createAutoreleased<BtnLayer>();
}

void BtnLayer::ShowEdit() {
    addInput("input path1", &m_resPath1);
    addInput("input path2", &m_resPath2);
    addInput("input name", &m_controlitemName);
}
