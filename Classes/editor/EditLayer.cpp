/*
 * Fills the edit box panel with three inputs, bound to an inherited path and name and its own
 * text.
 */
#include "editor/EditLayer.h"

#include "editor/ExItem.h"

EditLayer::EditLayer() : SpriteLayer("edit", ExItem::kEdit) {}

EditLayer* EditLayer::create() {
    return engine::createAutoreleased<EditLayer>();
}

void EditLayer::ShowEdit() {
    addInput("input path", &m_resPath1);
    addInput("input name", &m_controlitemName);
    addInput("input text", &m_text);
}
