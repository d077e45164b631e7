/*
 * Stacks four pictures on one node and gives the look of running by switching frames and
 * visibility. init creates them with only the road showing, and start sets the loops going. After
 * that a charge merely shows and hides overlays, with m_isImpact remembering the charge so that a
 * pause can hide them and a resume can bring back the right ones.
 */
#include "run/RoadRun.h"

#include "engine/IntervalActions.h"
#include "engine/NodeState.h"
#include "engine/Sprite.h"
#include "frame/Actions.h"
#include "frame/GameGlobal.h"
#include "frame/MyLog.h"
#include "frame/UiTools.h"
#include "run/GameScene.h"

namespace {

// The anchor is the middle of the bottom edge, so pictures of different widths all stand centred
// on the node's origin.
engine::Sprite* addPicture(engine::Node* parent, const std::string& path, bool visible) {
    engine::Sprite* sprite = engine::Sprite::create(path);
    sprite->setAnchorPoint({0.5f, 0});
    sprite->setPosition(0, 0);
    sprite->setVisible(visible);
    parent->addChild(sprite);
    return sprite;
}

// Two frames of 0.2 s each make a cycle of 0.4 s. Each call adds another endless action to the
// sprite, so it should run once per sprite.
void loop(engine::Sprite* sprite, const char* format) {
    sprite->runAction(engine::RepeatForever::create(
        Actions::FrameAnimation(format, 2, RoadRun::kFrameSeconds, false)));
}

}  // namespace

RoadRun* RoadRun::create() {
    return engine::createAutoreleased<RoadRun>();
}

bool RoadRun::init() {
    MyLog("in RoadRun::init");
    if (!Node::init()) return false;
    // The run level must be set before this node is made; level 7, for example, gives chapter 2
    // and loads GameScene/2/mofuBg.png.
    int chapter = GameScene::chapterOf(GameGlobal::getInstance()->m_runLevel);
    m_blurSprite =
        addPicture(this, UiTools::StringFormat("GameScene/%d/mofuBg.png", chapter), false);
    m_roadSprite = addPicture(this, "GameScene/RoadRun1.png", true);
    m_normalWind = addPicture(this, "GameScene/NormalWind1.png", false);
    m_impactWind = addPicture(this, "GameScene/ImpactWind1.png", false);
    MyLog("in RoadRun::init end");
    return true;
}

void RoadRun::start() {
    MyLog("in RoadRun::start");
    loop(m_roadSprite, "GameScene/RoadRun%d.png");
    m_normalWind->setVisible(true);
    loop(m_normalWind, "GameScene/NormalWind%d.png");
    // Started while still hidden, so personImpact has only to make it visible.
    loop(m_impactWind, "GameScene/ImpactWind%d.png");
    MyLog("in RoadRun::start end");
}

void RoadRun::personImpact(bool on) {
    MyLog("in RoadRun::personImpact");
    m_isImpact = on;
    m_blurSprite->setVisible(on);
    m_impactWind->setVisible(on);
    m_normalWind->setVisible(!on);
    MyLog("in RoadRun::personImpact end");
}

void RoadRun::pauseMove() {
    MyLog("in RoadRun::pauseMove");
    m_roadSprite->pauseSchedulerAndActions();
    m_normalWind->setVisible(false);
    // m_isImpact is left as it is: resumeMove reads it to know whether the charge's overlays must
    // return.
    if (m_isImpact) {
        m_impactWind->setVisible(false);
        m_blurSprite->setVisible(false);
    }
    MyLog("in RoadRun::pauseMove end");
}

void RoadRun::resumeMove() {
    MyLog("in RoadRun::resumeMove");
    m_roadSprite->resumeSchedulerAndActions();
    // Both winds show after a pause during a charge, until the charge ends.
    m_normalWind->setVisible(true);
    if (m_isImpact) {
        m_impactWind->setVisible(true);
        m_blurSprite->setVisible(true);
    }
    MyLog("in RoadRun::resumeMove end");
}

void RoadRun::describeState(engine::NodeState& state) const {
    state.set("impact", m_isImpact);
    state.set("normalWind", m_normalWind->isVisible());
    state.set("impactWind", m_impactWind->isVisible());
    state.set("blur", m_blurSprite->isVisible());
}
