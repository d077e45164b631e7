/*
 * Shows a hint picture centred in the window and holds the run until it is touched. init builds
 * the page and hangs it on the registered run layer itself, so the caller has nothing to add.
 * onTouchBegan then starts the registered runner and takes the page away.
 */
#include "run/NewerGuide.h"

#include "engine/Director.h"
#include "engine/NodeState.h"
#include "engine/Sprite.h"
#include "frame/GameGlobal.h"
#include "frame/MyLog.h"
#include "frame/UiTools.h"
#include "run/ClassPerson.h"
#include "run/GameScene.h"

namespace {
constexpr int kGuideZOrder = 10000;  // above everything of the run
}

NewerGuide* NewerGuide::create(int page) {
    return engine::createAutoreleased<NewerGuide>(page);
}

bool NewerGuide::init(int page) {
    MyLog("in NewerGuide::init");
    GameScene* layer = GameGlobal::getInstance()->getGameLayer();
    // Checked before the picture is made, so a failed page leaves nothing on the run; the run
    // layer must already be registered.
    if (!Layer::init() || !layer) return false;
    m_page = page;
    engine::Sprite* picture =
        engine::Sprite::create(UiTools::StringFormat("NewerGuide/%d.png", page));
    engine::Size size = picture->getContentSize();
    setContentSize(size);
    picture->setPosition(size.width * 0.5f, size.height * 0.5f);
    addChild(picture);
    ignoreAnchorPointForPosition(false);
    setAnchorPoint({0.5f, 0.5f});
    engine::Size window = engine::Director::getInstance().getWinSize();
    setPosition(window.width * 0.5f, window.height * 0.5f);
    setTouchPriority(kTouchPriority);
    setSwallowsTouches(false);
    setTouchEnabled(true);
    layer->addChild(this, kGuideZOrder);
    MyLog("in NewerGuide::init end");
    return true;
}

bool NewerGuide::onTouchBegan(engine::Touch* touch) {
    (void)touch;
    MyLog("in NewerGuide::onTouchBegan");
    if (ClassPerson* person = GameGlobal::getInstance()->getPerson()) person->start(0);
    // The run layer owns the page, so removal may destroy this object: nothing after this call may
    // use its members.
    removeFromParentAndCleanup(true);
    MyLog("in NewerGuide::onTouchBegan end");
    return true;
}

void NewerGuide::describeState(engine::NodeState& state) const {
    state.set("class", getTypeName());
    state.set("page", m_page);
}
