/*
 * Makes a level end panel's pieces and hangs them on it as children. addBackground() gives the
 * panel its size, so it comes before whatever is laid out from that size. addNumber() gets its
 * label from digits(), and addButton() enters its button with the panel twice, as a child and as a
 * modal part.
 */
#include "levelend/PanelParts.h"

#include <utility>

#include "engine/ControlButton.h"
#include "engine/LabelAtlas.h"
#include "engine/ModalLayer.h"
#include "engine/Sprite.h"
#include "frame/UiTools.h"

namespace PanelParts {

engine::Size addBackground(engine::Node* panel, const char* path) {
    engine::Sprite* background = engine::Sprite::create(path);
    const engine::Size size = background->getContentSize();
    panel->setContentSize(size);
    // A child is placed from the panel's lower left corner: a 400 x 300 picture goes to (200,
    // 150).
    background->setPosition(size.width / 2, size.height / 2);
    panel->addChild(background);
    return size;
}

engine::LabelAtlas* digits(const std::string& text, const char* atlas, int width, int height) {
    // A character picks its glyph by its distance from '0', so '7' takes the eighth cell.
    return engine::LabelAtlas::create(text, atlas, width, height, '0');
}

engine::LabelAtlas* addNumber(engine::Node* panel, const std::string& text, engine::Vec2 at) {
    engine::LabelAtlas* number = digits(text, "GameOver/Nums.png", 20, 33);
    number->setAnchorPoint({0, 0});
    number->setPosition(at);
    panel->addChild(number);
    return number;
}

engine::ControlButton* addButton(engine::ModalLayer* panel, const std::string& normal,
                                 const std::string& pressed, engine::Vec2 at, int tag,
                                 std::function<void(engine::Node*)> onClick) {
    engine::ControlButton* button = UiTools::createPictureButton(normal, pressed);
    // Leaves before the panel is touched, so a failed button leaves no child and no modal part
    // behind.
    if (!button) return nullptr;
    button->setPosition(at);
    button->setTag(tag);
    button->addTargetWithActionForControlEvents(std::move(onClick),
                                                engine::Control::kEventTouchUpInside);
    panel->addChild(button);
    panel->addModalPart(button);
    return button;
}

}  // namespace PanelParts
