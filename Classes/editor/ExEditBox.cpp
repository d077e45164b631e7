/*
 * Makes an edit box by handing its size and three backgrounds on unchanged.
 */
#include "editor/ExEditBox.h"

ExEditBox* ExEditBox::create(const engine::Size& size, engine::Scale9Sprite* normal,
                             engine::Scale9Sprite* pressed, engine::Scale9Sprite* disabled) {
    return engine::createAutoreleased<ExEditBox>(size, normal, pressed, disabled);
}
