#pragma once
// ExSprite: a sprite of the layout editor (element kind 1, also the editor's background)
// with the element's name and paths. Owned by its parent.

#include <string>

#include "editor/ExItem.h"
#include "engine/Sprite.h"

class ExSprite : public engine::Sprite, public ExItem {
public:
    // Null (logged) when the path is unsafe or names no picture of the assets.
    static ExSprite* create(const std::string& path);
    using engine::Sprite::init;
};
