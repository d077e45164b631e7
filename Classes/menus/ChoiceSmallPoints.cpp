/*
 * Lays the five levels of a chapter over two looping cloud sprites and turns touches into a level
 * number. showBg() has to run before showBtn(), because the levels take their horizontal places
 * from the content size it sets. Each level button carries a tag and an enabled flag; onBtnClick()
 * filters by them, and handleSelect() keeps the rings and the two selection fields in step. The
 * chapter map reads m_selectedPoints for its start button, so that field must hold a level number
 * or -1.
 */
#include "menus/ChoiceSmallPoints.h"

#include <cstdlib>

#include "engine/AudioEngine.h"
#include "engine/CompositeActions.h"
#include "engine/ControlButton.h"
#include "engine/Director.h"
#include "engine/InstantActions.h"
#include "engine/IntervalActions.h"
#include "engine/NodeState.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"
#include "engine/UserDefault.h"
#include "frame/Actions.h"
#include "frame/GameGlobal.h"
#include "frame/MyLog.h"
#include "frame/MyTools.h"
#include "frame/SceneFlow.h"
#include "frame/UiTools.h"
#include "menus/ChooseLayer.h"
#include "menus/StarLevel.h"
#include "run/GameScene.h"

namespace {

constexpr const char* kCloudPicture = "ChooseLayer/SmallPointsBg.png";
constexpr int kLevelsPerChapter = 5;

// The picture variant of level index 1-5: levels 1 and 2 share one, 3 and 4 another.
int variantOf(int index) {
    return index <= 2 ? 1 : (index <= 4 ? 3 : 5);
}

// A stored star count as a number; empty or damaged text counts 0.
int storedStars(int level) {
    const std::string text =
        engine::UserDefault::getInstance().getStringForKey(GameGlobal::starKey(level));
    // The length limit keeps atoi inside the int range: "999" is converted, "1000" counts 0.
    return MyTools::isPureDigital(text) && text.size() <= 3 ? std::atoi(text.c_str()) : 0;
}

}  // namespace

ChoiceSmallPoints* ChoiceSmallPoints::create(int chapter) {
    return engine::createAutoreleased<ChoiceSmallPoints>(chapter);
}

bool ChoiceSmallPoints::init(int chapter) {
    if (!Node::init()) return false;
    // Neither start value is a level number, so the first selection cannot pass for a repeated one
    // in handleSelect().
    m_selectedPoints = -1;
    m_lastSelectedPoints = -2;
    m_bigPoints = chapter;
    showBg();
    showBtn();
    return true;
}

void ChoiceSmallPoints::showBg() {
    engine::Texture* texture = engine::TextureCache::getInstance().addImage(kCloudPicture);
    m_cloudBg1 = engine::Sprite::createWithTexture(texture);
    m_cloudBg2 = engine::Sprite::createWithTexture(texture);
    if (!m_cloudBg1 || !m_cloudBg2) return;
    const float width = m_cloudBg1->getContentSize().width;
    // As wide as the window but as tall as the picture. The clouds are anchored at their left
    // middle on y = 0, so the band reaches half its height above and below the picker's origin,
    // and level heights may be negative.
    setContentSize(
        {engine::Director::getInstance().getWinSize().width, m_cloudBg1->getContentSize().height});
    m_cloudBg1->setAnchorPoint({0, 0.5f});
    m_cloudBg1->setPosition(0, 0);
    addChild(m_cloudBg1);
    m_cloudBg2->setAnchorPoint({0, 0.5f});
    m_cloudBg2->setPosition(width, 0);
    addChild(m_cloudBg2);
    // The first copy drifts off once, then both take turns for ever.
    m_cloudBg1->runAction(engine::Sequence::create(
        engine::MoveBy::create(kDriftSeconds, {-width, 0}), engine::Place::create({width, 0}),
        engine::CallFuncN::create([this](engine::Node* node) { moveAction(node); })));
    // Starts one width to the right while the first copy starts at 0. After 40 s the first copy is
    // put back at `width` just as this one reaches 0, so they stay one width apart and leave no
    // gap.
    moveAction(m_cloudBg2);
}

void ChoiceSmallPoints::moveAction(engine::Node* node) {
    const float width = node->getContentSize().width;
    // Two widths in 80 s is the same speed as the first copy's opening move of one width in 40 s;
    // changing one duration alone would pull the copies apart.
    node->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::MoveBy::create(2 * kDriftSeconds, {-2 * width, 0}),
                                 engine::Place::create({width, 0}))));
}

// `index` must be 1-5, as it addresses the tables directly. The heights count from the middle of
// the band. With a width of 480, index 1 lies at (352, -240) and index 4 at (128, 90).
engine::Vec2 ChoiceSmallPoints::levelPosition(int index, float width) {
    const double w = width;
    const double xs[kLevelsPerChapter] = {w * 2.2 / 3, w * 1.2 / 3, 2 * w / 3, w * 0.8 / 3,
                                          w * 1.8 / 3};
    const float ys[kLevelsPerChapter] = {-240, -130, 0, 90, 210};
    return {static_cast<float>(xs[index - 1]), ys[index - 1]};
}

std::string ChoiceSmallPoints::previewPattern(int level, int chapter) {
    const PointsInfo info = GameGlobal::getInstance()->getPointsInfo(level);
    const char* kind = info.hasBigBoss     ? "Pig/Big%d_"
                       : info.hasSmallBoss ? "Pig/Small%d_"
                                           : "Pig/Ordinary%d_";
    // Only the chapter is filled in here. "%d.png" is appended after formatting so that its
    // placeholder survives for the frame number: chapter 2 with a big boss gives
    // "Pig/Big2_%d.png".
    return UiTools::StringFormat(kind, chapter) + "%d.png";
}

void ChoiceSmallPoints::showBtn() {
    const float winWidth = engine::Director::getInstance().getWinSize().width;
    const float bandHeight = m_cloudBg1 ? m_cloudBg1->getContentSize().height : 0;
    if (auto* picture = engine::Scale9Sprite::create("ChooseLayer/Cha.png")) {
        engine::ControlButton* back = engine::ControlButton::create(picture);
        back->setPreferredSize(picture->getOriginalSize());
        back->setPosition(winWidth - 50, bandHeight * 0.5f - 50);
        back->setTag(kBackBtnTag);
        back->addTargetWithActionForControlEvents(this, &ChoiceSmallPoints::onBtnClick,
                                                  engine::Control::kEventTouchDown);
        addChild(back);
    }
    for (int index = 1; index <= kLevelsPerChapter; ++index)
        addLevel(index);
}

void ChoiceSmallPoints::addLevel(int index) {
    // Chapter 3 with index 2 gives level 12 and button tag 101.
    const int level = kLevelsPerChapter * (m_bigPoints - 1) + index;
    const int variant = variantOf(index);
    const int tag = kFirstLevelTag + index - 1;
    const engine::Vec2 at = levelPosition(index, getContentSize().width);

    if (auto* ring = engine::Sprite::create(
            UiTools::StringFormat("ChooseLayer/Select%d_%d.png", m_bigPoints, variant))) {
        ring->setPosition(at);
        // Doubling gives the rings the tags 200 to 208, clear of the buttons' 100 to 104;
        // handleSelect() finds them by the same rule.
        ring->setTag(2 * tag);
        ring->setVisible(false);
        addChild(ring);
    }
    const bool enabled =
        std::atoi(GameGlobal::getInstance()->m_playerInfo.curpoints.c_str()) >= level;
    engine::Sprite* picture = engine::Sprite::create(UiTools::StringFormat(
        enabled ? "ChooseLayer/Normal%d_%d.png" : "ChooseLayer/Disable%d_%d.png", m_bigPoints,
        variant));
    // Without its picture a level gets no button either and cannot be selected.
    if (!picture) return;
    picture->setPosition(at);
    addChild(picture);
    const engine::Size size = picture->getContentSize();

    // The button is a child of the picker, like the picture, and covers the same area. The pig and
    // the stars hang on the picture instead, so their positions count from its lower left corner.
    engine::ControlButton* button = engine::ControlButton::create();
    button->setPreferredSize(size);
    button->setPosition(at);
    button->setTag(tag);
    button->setUserValue(enabled ? 1 : 0);
    button->addTargetWithActionForControlEvents(this, &ChoiceSmallPoints::onBtnClick,
                                                engine::Control::kEventTouchDown);
    addChild(button);

    const std::string pattern = previewPattern(level, m_bigPoints);
    if (auto* pig = engine::Sprite::create(MyTools::StrReplace(pattern, "%d", "1", 1))) {
        pig->setPosition(size.width * 0.5f, size.height * 1.1f * 0.5f);
        pig->setScale(0.5f);
        if (enabled) {
            const int frames = m_bigPoints == 4 ? 3 : 4;
            pig->runAction(engine::RepeatForever::create(
                Actions::FrameAnimation(pattern, frames, 0.1f, false)));
        }
        picture->addChild(pig);
    }
    if (StarLevel* stars = StarLevel::create(storedStars(level))) {
        stars->setPosition(size.width * 0.5f, size.height / 7);
        picture->addChild(stars);
    }
}

void ChoiceSmallPoints::onBtnClick(engine::Node* button) {
    MyLog("in ChoiceSmallPoints::onBtnClick");
    if (engine::UserDefault::getInstance().getBoolForKey("IsTurnOnEffect"))
        engine::AudioEngine::getInstance().playEffect("Music/btn.wav");
    if (button->getTag() == kBackBtnTag) {
        // The chapter map removes this picker: nothing of it is touched afterwards.
        if (auto* map = dynamic_cast<ChooseLayer*>(getParent())) map->createMoveLayer();
        return;
    }
    // A disabled level plays the click sound but goes no further.
    if (button->getUserValue() == 1) handleSelect(button->getTag());
}

void ChoiceSmallPoints::handleSelect(int tag) {
    for (int i = kFirstLevelTag; i < kFirstLevelTag + kLevelsPerChapter; ++i) {
        if (engine::Node* ring = getChildByTag(2 * i)) ring->setVisible(i == tag);
    }
    // Tag 101 in chapter 3 gives 5 * 2 + (101 - 99) = 12.
    m_selectedPoints = kLevelsPerChapter * (m_bigPoints - 1) + (tag - (kFirstLevelTag - 1));
    // Compared before the last selection is updated, so only two touches in a row count: 12, 13,
    // 12 starts nothing. The line below still writes to this picker, which must therefore outlive
    // the startLevel() call.
    if (m_lastSelectedPoints == m_selectedPoints) startLevel(m_selectedPoints);
    m_lastSelectedPoints = m_selectedPoints;
}

void ChoiceSmallPoints::startLevel(int level) {
    MyLog("in ChoiceSmallPoints::startLevel");
    SceneFlow::replaceScene(GameScene::scene(level));
}

void ChoiceSmallPoints::describeState(engine::NodeState& state) const {
    state.set("chapter", m_bigPoints);
    state.set("selected", m_selectedPoints);
    state.set("lastSelected", m_lastSelectedPoints);
}
