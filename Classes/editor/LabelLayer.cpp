/*
 * Fills the label panel with inputs for name and text, without any picture path.
 */
#include "editor/LabelLayer.h"

#include "editor/ExItem.h"

LabelLayer::LabelLayer() : SpriteLayer("label", ExItem::kLabel) {}

LabelLayer* LabelLayer::create() {
    return engine::createAutoreleased<LabelLayer>();
}

void LabelLayer::ShowEdit() {
    addInput("input name", &m_controlitemName);
    addInput("input text", &m_text);
}
