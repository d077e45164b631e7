/*
 * Runs the layout editor's screen: a button click opens a panel, and the panel's accepted data
 * comes back through a call-back as the background or as an element on it. A drag or the arrow
 * buttons move the newest element, and the elements can be written to a file and read back.
 * Everything hangs on two shared values, the current background and a running element count. An
 * element is a child of the background, tagged with the number the count gave it, and moving and
 * saving find it by that tag. A background must therefore exist before elements can be added or
 * loaded.
 */
#include "editor/UIedit.h"

#include "editor/BtnLayer.h"
#include "editor/EditLayer.h"
#include "editor/ExItem.h"
#include "editor/ExSprite.h"
#include "editor/LabelLayer.h"
#include "editor/SelfDefBtn.h"
#include "editor/SpriteLayer.h"
#include "editor/Tip.h"
#include "editor/UiRresolve.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/InstantActions.h"
#include "engine/Log.h"
#include "engine/RenderTexture.h"
#include "engine/Scene.h"
#include "engine/Touch.h"
#include "frame/MyLog.h"
#include "frame/UiTools.h"

namespace {

const engine::Size kBigBtn{200, 50};
const engine::Size kArrowBtn{80, 30};

// The text as it goes between the quotes of a layout piece: quotes, backslashes and
// control characters escaped as in JSON, so any name or path reads back unchanged.
std::string quoted(const std::string& text) {
    std::string out;
    // The unsigned type matters: as negative signed chars, the bytes of UTF-8 text would pass the
    // test below 0x20 and be escaped. Here they are copied as they are.
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(static_cast<char>(c));
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 0x20 || c == 0x7f) {
            out += UiTools::StringFormat("\\u%04x", c);
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

// Each piece ends with a comma, the last one too, so a single element gives [{...},]. The position
// is relative to the node's parent, the background.
std::string itemPiece(const engine::Node& node, const ExItem& item, int type) {
    return UiTools::StringFormat("{\"name\":\"%s\",", quoted(item.getControlitemName()).c_str()) +
           UiTools::StringFormat("\"type\":%d,", type) +
           UiTools::StringFormat("\"path1\":\"%s\",", quoted(item.getResPath1()).c_str()) +
           UiTools::StringFormat("\"path2\":\"%s\",", quoted(item.getResPath2()).c_str()) +
           UiTools::StringFormat("\"px\":%f,", static_cast<double>(node.getPositionX())) +
           UiTools::StringFormat("\"py\":%f},", static_cast<double>(node.getPositionY()));
}

}  // namespace

engine::Scene* UIedit::scene() {
    engine::Scene* scene = engine::Scene::create();
    UIedit* editor = UIedit::create();
    if (!scene || !editor) return nullptr;
    scene->addChild(editor);
    return scene;
}

UIedit* UIedit::create() {
    return engine::createAutoreleased<UIedit>();
}

bool UIedit::init() {
    MyLog("in UIedit::init");
    if (!Layer::init()) return false;
    // Must come before ShowUI, which places the buttons from the content size set here.
    UiManager();
    ShowUI();
    MyLog("in UIedit::init end");
    return true;
}

void UIedit::UiManager() {
    engine::Director& director = engine::Director::getInstance();
    director.setDesignResolutionSize(kDesignSize, kDesignSize);
    setTouchPriority(-129);
    // The editor hears touches at -129, ahead of the buttons at priority 1. Swallowing them here
    // would keep them from the buttons.
    setSwallowsTouches(false);
    setTouchEnabled(true);
    setContentSize(director.getWinSize());
}

void UIedit::ShowUI() {
    const float w = getContentSize().width;
    const float h = getContentSize().height;
    struct Row {
        const char* text;
        engine::Size size;
        float x;
        float y;
    };
    // Five steps of 150 under the first button, so "save" stands at h - 850, "up" at h - 1080 and
    // "down" at h - 1310. "left" ends at w - 220 and "right" starts at w - 200, which centres the
    // pair under "up" at w - 210.
    const float save = h - 100 - 5 * (100 + 50);
    const float up = save - 200 - 30;
    const Row rows[] = {
        {"create bg", kBigBtn, w - 300, h - 100},
        {"create sprite", kBigBtn, w - 300, h - 100 - 150},
        {"create label", kBigBtn, w - 300, h - 100 - 2 * 150},
        {"create edit", kBigBtn, w - 300, h - 100 - 3 * 150},
        {"create btn", kBigBtn, w - 300, h - 100 - 4 * 150},
        {"save", kBigBtn, w - 300, save},
        {"up", kArrowBtn, w - 250, up},
        {"down", kArrowBtn, w - 250, up - 200 - 30},
        {"left", kArrowBtn, w - 300, up - 50 - 30},
        {"right", kArrowBtn, w - 200, up - 50 - 30},
        // Beside the others, one step below "save".
        {"load", kBigBtn, w - 300, save - 150},
    };
    // Tags count up in table order and onBtnClick tells the buttons apart by them, so moving a row
    // changes what its button does.
    int tag = 0;
    for (const Row& row : rows) {
        SelfBtnObj obj;
        obj.text = row.text;
        obj.layerBgObj.size = row.size;
        SelfDefBtn* btn = SelfDefBtn::create(obj);
        if (!btn) continue;
        btn->setPosition(row.x, row.y);
        btn->setCallbackFun(
            engine::CallFuncN::create([this](engine::Node* node) { onBtnClick(node); }));
        addChild(btn, 0, tag++);
    }
}

void UIedit::onBtnClick(engine::Node* button) {
    MyLog("in UIedit::onBtnClick");
    switch (button->getTag()) {
        case kSave:
            saveDataToXml();
            break;
        case kLoad:
            loadLayout();
            break;
        case kUp:
            moveNewest(0, 1);
            break;
        case kDown:
            moveNewest(0, -1);
            break;
        case kLeft:
            moveNewest(-1, 0);
            break;
        case kRight:
            moveNewest(1, 0);
            break;
        default:
            openPanel(button->getTag());
            break;
    }
    MyLog("in UIedit::onBtnClick end");
}

// create() has already put the panel into the running scene, so only the call-back is set here.
// Background and sprite share one panel and differ just in the call-back that receives it.
void UIedit::openPanel(int btnTag) {
    SpriteLayer* panel = nullptr;
    switch (btnTag) {
        case kCreateBg:
        case kCreateSprite:
            panel = SpriteLayer::create();
            break;
        case kCreateLabel:
            panel = LabelLayer::create();
            break;
        case kCreateEdit:
            panel = EditLayer::create();
            break;
        case kCreateBtn:
            panel = BtnLayer::create();
            break;
        default:
            return;
    }
    if (!panel) return;
    if (btnTag == kCreateBg)
        panel->setCallbackFun(engine::CallFuncN::create([this](engine::Node* p) { ShowUiBg(p); }));
    else
        panel->setCallbackFun(
            engine::CallFuncN::create([this](engine::Node* p) { ShowCurControlitem(p); }));
}

void UIedit::ShowUiBg(engine::Node* node) {
    auto* panel = dynamic_cast<SpriteLayer*>(node);
    if (!panel) return;
    ExSprite* bg = ExSprite::create(panel->getResPath1());
    if (!bg) return;
    // Set only once the picture has loaded, so a bad path leaves the previous background in use.
    m_uiBg = bg;
    bg->setControlitemName(panel->getControlitemName());
    bg->setUserValue(ExItem::kSprite);
    // Anchored by its top left corner, the picture hangs from the top left of the editor whatever
    // its size.
    bg->setAnchorPoint({0, 1});
    bg->setPosition(0, getContentSize().height);
    // Below the editor's buttons, so a wide picture never hides them.
    addChild(bg, -1);
}

void UIedit::ShowCurControlitem(engine::Node* node) {
    auto* panel = dynamic_cast<SpriteLayer*>(node);
    if (!panel) return;
    // The number is used up even if no element follows; getNewestItem then finds nothing until the
    // next one is added.
    ++m_itemCount;
    if (!m_uiBg) return;
    std::string text;
    if (auto* label = dynamic_cast<LabelLayer*>(panel)) text = label->m_text;
    if (auto* edit = dynamic_cast<EditLayer*>(panel)) text = edit->m_text;
    // The panel's tag is the element type it gave itself on "OK".
    engine::Node* item = ExItem::createElement(panel->getTag(), panel->getControlitemName(),
                                               panel->getResPath1(), panel->getResPath2(), text);
    if (!item) return;
    item->setPosition(100, 100);
    m_uiBg->addChild(item, 0, kItemTagBase + m_itemCount);
}

// Looks the element up afresh each time, so no pointer to it is kept. Null without a background,
// or when the last number has no element on the current one.
engine::Node* UIedit::getNewestItem() const {
    return m_uiBg ? m_uiBg->getChildByTag(kItemTagBase + m_itemCount) : nullptr;
}

void UIedit::moveNewest(float dx, float dy) {
    if (engine::Node* item = getNewestItem())
        item->setPosition(item->getPositionX() + dx, item->getPositionY() + dy);
}

// Writes the background's children, not the background itself, in order of their numbers; without
// a background the result is "[]".
std::string UIedit::getLayoutText() const {
    std::string text = "[";
    for (int k = 1; m_uiBg && k <= m_itemCount; ++k) {
        engine::Node* node = m_uiBg->getChildByTag(kItemTagBase + k);
        // A cross-cast from the widget side to the ExItem side of the same object. It gives null
        // for a missing node too, so gaps are skipped: with numbers 1 and 3 present, two pieces
        // are written.
        auto* item = dynamic_cast<ExItem*>(node);
        if (!item) continue;
        const int type = node->getUserValue();
        if (type < ExItem::kSprite || type > ExItem::kBtn) continue;
        text += itemPiece(*node, *item, type);
    }
    return text + "]";
}

std::string UIedit::layoutFilePath() {
    return engine::FileUtils::getInstance().getWritablePath() + kLayoutFile;
}

// Returns the text even when the file could not be written; the notice tells the user the outcome.
// A failed screenshot does not stop the save.
std::string UIedit::saveDataToXml() {
    MyLog("in UIedit::saveDataToXml");
    engine::logDebug("in save");
    engine::logDebug("先截屏看看能否看到文件");
    // Taken before showNotice, so this save's own notice is not in the picture.
    const bool shot = !engine::RenderTexture::saveRunningScene(kScreenshotFile).empty();
    std::string text = getLayoutText();
    const bool written = engine::FileUtils::writeFileAtomically(layoutFilePath(), text);
    if (written) engine::logDebug("UIedit: layout saved to %s", layoutFilePath().c_str());
    std::string notice = written ? std::string("saved ") + kLayoutFile
                                 : std::string("could not write ") + kLayoutFile;
    if (!shot) notice += std::string(", no ") + kScreenshotFile;
    showNotice(notice);
    MyLog("in UIedit::saveDataToXml end");
    return text;
}

// The result is false in every case, so loadLayout can return it directly; `error` may be null.
bool UIedit::refuseLoad(const std::string& reason, std::string* error) {
    engine::log("UIedit: layout not loaded: %s", reason.c_str());
    showNotice(reason);
    if (error) *error = reason;
    return false;
}

bool UIedit::loadLayout(std::string* error) {
    MyLog("in UIedit::loadLayout");
    if (!m_uiBg) return refuseLoad("create a background first", error);
    std::string reason;
    // Loading only adds: the file's elements come after those already there, numbered on.
    engine::RefPtr<UiRresolve> resolve = UiRresolve::create(layoutFilePath(), &reason);
    if (!resolve) return refuseLoad(reason, error);
    // A copy of the list, because the loop takes the nodes away from the parent it came from.
    const std::vector<engine::Node*> items = resolve->getChildren();
    for (engine::Node* node : items) {
        // Holds the node between its two parents; removal could otherwise drop its last reference.
        engine::RefPtr<engine::Node> keep(node);
        node->removeFromParentAndCleanup(false);
        // Counts up before use: with three numbers given out, the first loaded element becomes 4.
        // The last one loaded is then the newest, which drags and arrows move.
        m_uiBg->addChild(node, 0, kItemTagBase + ++m_itemCount);
    }
    showNotice("loaded " + std::to_string(items.size()) + " elements");
    MyLog("in UIedit::loadLayout end");
    return true;
}

// The notice goes to the running scene, not to the editor, and removes itself after its time. With
// no running scene it is dropped.
void UIedit::showNotice(const std::string& text) {
    engine::Scene* scene = engine::Director::getInstance().getRunningScene();
    Tip* tip = Tip::create(text, kNoticeSeconds);
    if (!scene || !tip) return;
    tip->setPosition((getContentSize().width - Tip::kWidth) / 2, 40);
    scene->addChild(tip);
}

// Claims each touch, so that its moves are delivered to onTouchMoved.
bool UIedit::onTouchBegan(engine::Touch*) {
    return true;
}

// The element jumps to the finger instead of moving by the distance dragged. An element found
// means a background is set, so m_uiBg needs no check of its own.
void UIedit::onTouchMoved(engine::Touch* touch) {
    // The finger's point in the background's space, so the element stays under the finger
    // whatever the background's size.
    if (engine::Node* item = getNewestItem())
        item->setPosition(m_uiBg->convertToNodeSpace(touch->getLocation()));
}
