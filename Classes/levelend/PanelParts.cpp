/*
 * Makes the sprites and digit labels of a panel and adds them to it as children; digits() alone
 * returns its label unattached, for its caller to place and add.
 */
#include "levelend/PanelParts.h"

#include "engine/LabelAtlas.h"
#include "engine/Sprite.h"

namespace PanelParts {

engine::Size addBackground(engine::Node* panel, const char* path) {
    engine::Sprite* background = engine::Sprite::create(path);
    const engine::Size size = background->getContentSize();
    panel->setContentSize(size);
    background->setPosition(size.width / 2, size.height / 2);
    panel->addChild(background);
    return size;
}

engine::LabelAtlas* digits(const std::string& text, const char* atlas, int width, int height) {
    return engine::LabelAtlas::create(text, atlas, width, height, '0');
}

// Glyph cells are 20 x 33, so "125" takes 60 units to the right of `at`.
engine::LabelAtlas* addNumber(engine::Node* panel, const std::string& text, engine::Vec2 at) {
    engine::LabelAtlas* number = digits(text, "GameOver/Nums.png", 20, 33);
    number->setAnchorPoint({0, 0});
    number->setPosition(at);
    panel->addChild(number);
    return number;
}

}  // namespace PanelParts
