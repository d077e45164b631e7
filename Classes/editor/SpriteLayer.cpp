/*
 * Builds a modal form from rows of text boxes and two buttons, then copies the typed text into the
 * panel's strings when "OK" is pressed. init() checks for a running scene, adds the panel to it,
 * and only then fills it through the Show methods. Each addInput() pairs a box with the string it
 * feeds, and onBtnClick() walks those pairs. The opener sets its call-back after create() returns
 * and reads the results through the getters while the call-back runs.
 */
#include "editor/SpriteLayer.h"

#include <utility>

#include "editor/EditorTools.h"
#include "editor/ExItem.h"
#include "editor/LayerBg.h"
#include "editor/SelfDefBtn.h"
#include "engine/Director.h"
#include "engine/EditBox.h"
#include "engine/InstantActions.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Scale9Sprite.h"
#include "engine/Scene.h"
#include "frame/MyLog.h"
#include "frame/TypesDef.h"
#include "frame/UiTools.h"

namespace {

constexpr float kRowX = 100;
// Rows count down from here: with kSize 500 the first sits at y 350, the next at 270, then 190.
constexpr float kFirstRowY = SpriteLayer::kSize - 150;
constexpr float kRowStep = 30 + 50;
const engine::Size kRowSize{300, 50};
const engine::Size kBoxSize{290, 40};
constexpr const char* kBoxPicture = "touming.png";

}  // namespace

SpriteLayer::SpriteLayer() : SpriteLayer("sprite", ExItem::kSprite) {}

SpriteLayer::SpriteLayer(std::string typeName, int typeNumber)
    : m_typeName(std::move(typeName)), m_typeNumber(typeNumber) {}

SpriteLayer* SpriteLayer::create() {
    return engine::createAutoreleased<SpriteLayer>();
}

bool SpriteLayer::init() {
    MyLog("in SpriteLayer::init");
    // Checked before anything is built, because UiManager() uses the running scene without testing
    // it.
    if (!engine::Director::getInstance().getRunningScene()) {
        engine::log("SpriteLayer: no running scene to show the %s panel in", m_typeName.c_str());
        return false;
    }
    if (!ModalLayer::init()) return false;
    UiManager();
    ShowUI();
    MyLog("in SpriteLayer::init end");
    return true;
}

void SpriteLayer::UiManager() {
    setContentSize({kSize, kSize});
    engine::Size win = engine::Director::getInstance().getWinSize();
    setPosition((win.width - kSize) / 2, (win.height - kSize) / 2);
    engine::Director::getInstance().getRunningScene()->addChild(this);
}

void SpriteLayer::ShowUI() {
    ShowBg();
    ShowTitle();
    ShowEdit();
    ShowBtn();
}

void SpriteLayer::ShowBg() {
    LayerBgObj obj;
    obj.size = {kSize, kSize};
    obj.bgColor = {88, 141, 167, 255};
    obj.lineColor = {88, 131, 167, 255};
    obj.lineWidth = 5;
    obj.isDrawLine = true;
    if (LayerBg* bg = LayerBg::create(obj)) addChild(bg);
}

void SpriteLayer::ShowTitle() {
    if (engine::Label* title = UiTools::createLabel(m_typeName, {0, 0})) {
        title->setPosition(kSize / 2, 450);
        addChild(title);
    }
}

void SpriteLayer::ShowEdit() {
    addInput("input path", &m_resPath1);
    addInput("input name", &m_controlitemName);
}

// The row's place comes from the number of inputs made so far, so call order is top-to-bottom
// order. A row that cannot be made is skipped and leaves no gap. `field` is kept as a bare pointer
// and written on "OK", so it must live as long as the panel.
void SpriteLayer::addInput(const std::string& placeHolder, std::string* field) {
    LayerBgObj obj;
    obj.size = kRowSize;
    obj.isDrawLine = true;
    LayerBg* row = LayerBg::create(obj);
    engine::EditBox* box =
        engine::EditBox::create(kBoxSize, engine::Scale9Sprite::create(kBoxPicture));
    if (!row || !box) return;
    row->setPosition(kRowX, kFirstRowY - kRowStep * static_cast<float>(m_inputs.size()));
    addChild(row);
    box->setAnchorPoint({0, 0});
    // The 290 x 40 box in the 300 x 50 row leaves a margin of 5 on each side.
    box->setPosition(5, 5);
    box->setFont(TypesDef::getfontName(), static_cast<int>(TypesDef::getfontSize()));
    box->setFontColor({3, 3, 3});
    box->setPlaceholderFontColor({200, 200, 200});
    box->setPlaceHolder(placeHolder);
    row->addChild(box);
    addModalPart(box);
    m_inputs.push_back({box, field});
}

void SpriteLayer::ShowBtn() {
    const std::pair<const char*, float> buttons[] = {{"OK", kSize / 4 - 75},
                                                     {"cancle", kSize * 3 / 4 - 75}};
    // The loop index becomes the tag, so the array order has to match kOkTag (0) and kCancelTag
    // (1).
    for (int tag = 0; tag < 2; ++tag) {
        SelfBtnObj obj;
        obj.text = buttons[tag].first;
        obj.layerBgObj.size = {150, 50};
        SelfDefBtn* btn = SelfDefBtn::create(obj);
        if (!btn) continue;
        btn->setPosition(buttons[tag].second, kSize / 12);
        btn->setCallbackFun(
            engine::CallFuncN::create([this](engine::Node* node) { onBtnClick(node); }));
        addChild(btn, 0, tag);
        addModalPart(btn->getControlButton());
    }
}

void SpriteLayer::setCallbackFun(engine::CallFuncN* callback) {
    m_callback = callback;
}

engine::EditBox* SpriteLayer::getInput(std::size_t row) const {
    return row < m_inputs.size() ? m_inputs[row].box : nullptr;
}

void SpriteLayer::onBtnClick(engine::Node* button) {
    MyLog("in SpriteLayer::onBtnClick");
    // Removal below may drop the last other reference; this one keeps the panel alive until the
    // method returns.
    engine::RefPtr<SpriteLayer> keep(this);
    if (button->getTag() == kOkTag) {
        bool complete = true;
        // Every field is stored even after an empty one is found; only the closing of the panel
        // depends on all being filled.
        for (const Input& input : m_inputs) {
            *input.field = input.box->getText();
            complete = complete && !input.field->empty();
        }
        if (!complete) return;
        if (m_callback) {
            // The tag must be set before the call-back runs: UIedit::ShowCurControlitem() reads it
            // as the type of element to make.
            setTag(m_typeNumber);
            EditorTools::runCallback(m_callback.get(), this);
        }
    }
    removeFromParentAndCleanup(true);
    MyLog("in SpriteLayer::onBtnClick end");
}

void SpriteLayer::onExit() {
    ModalLayer::onExit();
    m_callback.reset();
}
