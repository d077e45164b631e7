#pragma once
// ExEditBox: an edit box of the layout editor (element kind 3) with the element's name and
// paths. Owned by its parent; as an edit box it takes touches at priority 1.

#include "editor/ExItem.h"
#include "engine/EditBox.h"

class ExEditBox : public engine::EditBox, public ExItem {
public:
    // `size` in design units; pressed and disabled backgrounds are optional.
    static ExEditBox* create(const engine::Size& size, engine::Scale9Sprite* normal,
                             engine::Scale9Sprite* pressed = nullptr,
                             engine::Scale9Sprite* disabled = nullptr);
    using engine::EditBox::init;
};
