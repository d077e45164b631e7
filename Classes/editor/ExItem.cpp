/*
 * Builds layout elements from a kind number and plain strings. createElement lets makeWidget pick
 * and fill the widget, then stores the name, both paths and the kind in one place for all kinds. A
 * refused path or unknown kind comes back as null, with nothing stored.
 */
#include "editor/ExItem.h"

#include "editor/EditorTools.h"
#include "editor/ExControlButton.h"
#include "editor/ExEditBox.h"
#include "editor/ExLabel.h"
#include "editor/ExSprite.h"
#include "engine/Log.h"
#include "engine/Scale9Sprite.h"

namespace {

constexpr float kEditWidth = 100;
constexpr float kEditHeight = 40;

// Scale-9 backgrounds load a placeholder for a missing picture, but an unsafe path is
// refused before anything is read.
bool checkPath(const std::string& path) {
    if (EditorTools::isSafeResPath(path)) return true;
    engine::log("layout element: \"%s\" is not a picture path inside the assets", path.c_str());
    return false;
}

// Checks only the paths a kind loads; the sprite case has no check here because ExSprite::create
// makes its own.
ExItem* makeWidget(int type, const std::string& path1, const std::string& path2,
                   const std::string& text) {
    switch (type) {
        case ExItem::kSprite:
            return ExSprite::create(path1);
        case ExItem::kLabel: {
            ExLabel* label = ExLabel::create();
            if (label) label->setString(text);
            return label;
        }
        case ExItem::kEdit: {
            if (!checkPath(path1)) return nullptr;
            ExEditBox* edit =
                ExEditBox::create({kEditWidth, kEditHeight}, engine::Scale9Sprite::create(path1));
            if (edit) edit->setText(text);
            return edit;
        }
        case ExItem::kBtn: {
            // An empty path2 skips both its check and the highlighted state; an unsafe one refuses
            // the whole button before a picture is loaded.
            if (!checkPath(path1) || (!path2.empty() && !checkPath(path2))) return nullptr;
            engine::Scale9Sprite* normal = engine::Scale9Sprite::create(path1);
            ExControlButton* btn = ExControlButton::create(normal);
            if (!btn) return nullptr;
            if (!path2.empty())
                btn->setBackgroundSpriteForState(engine::Scale9Sprite::create(path2),
                                                 engine::Control::State::Highlighted);
            btn->setPreferredSize(normal->getOriginalSize());
            return btn;
        }
        default:
            engine::log("layout element: no element of type %d", type);
            return nullptr;
    }
}

}  // namespace

engine::Node* ExItem::createElement(int type, const std::string& name, const std::string& path1,
                                    const std::string& path2, const std::string& text) {
    ExItem* item = makeWidget(type, path1, path2, text);
    // ExItem and Node are separate bases of the widget, so only a run-time cast leads from one to
    // the other. A null item gives a null node, so one test covers both.
    auto* node = dynamic_cast<engine::Node*>(item);
    if (!node) return nullptr;
    item->setControlitemName(name);
    item->setResPath1(path1);
    item->setResPath2(path2);
    node->setUserValue(type);
    return node;
}
