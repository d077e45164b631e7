/*
 * Draws the chapters of the strip and answers taps on them. showUI() reads the player's highest
 * level once, picks the open or locked picture for each chapter and stores the same decision in
 * its button. onBtnClick() relies on that stored flag and on the parent chain, from this node to
 * the MoveLayer and on to the ChooseLayer, to reach the map that opens the level picker.
 */
#include "menus/MoveNode.h"

#include <cstdlib>

#include "engine/AudioEngine.h"
#include "engine/ControlButton.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/UserDefault.h"
#include "frame/GameGlobal.h"
#include "frame/MyLog.h"
#include "frame/UiTools.h"
#include "menus/ChooseLayer.h"
#include "menus/MoveLayer.h"
#include "menus/StarLevel.h"

namespace {

constexpr const char* kSwampLocked = "臭气熏天的沼泽河道被泥潭困住无法动弹完成第一关方可开启";

int highestLevel(const std::string& curpoints) {
    return std::atoi(curpoints.c_str());
}

}  // namespace

MoveNode* MoveNode::create() {
    return engine::createAutoreleased<MoveNode>();
}

bool MoveNode::init() {
    if (!Node::init()) return false;
    showUI();
    return true;
}

// Each chapter spans five levels. At level 5, (5 - 1) / 5 is 0 and only chapter 1 is open; at
// level 6 the result is 1, which opens chapter 2.
bool MoveNode::isChapterOpen(const std::string& curpoints, int chapter) {
    // Truncating division: a player at level 0 (or with no number) still has chapter 1.
    return (highestLevel(curpoints) - 1) / 5 >= chapter - 1;
}

engine::Vec2 MoveNode::chapterPosition(int chapter) {
    static const engine::Vec2 positions[kChapterCount] = {
        {195, 200}, {170, 440}, {480, 530}, {820, 515}, {650, 270}};
    // There is no range check, so the chapter must be 1 to 5.
    return positions[chapter - 1];
}

void MoveNode::showUI() {
    MyLog("in MoveNode::showUI");
    GameGlobal* global = GameGlobal::getInstance();
    const std::string curpoints = global->m_playerInfo.curpoints;
    engine::logDebug("当前玩家玩到的关卡数是: %d", highestLevel(curpoints));
    for (int chapter = 1; chapter <= kChapterCount; ++chapter) {
        const bool open = isChapterOpen(curpoints, chapter);
        const engine::Vec2 at = chapterPosition(chapter);
        engine::Sprite* picture = engine::Sprite::create(
            UiTools::StringFormat("ChooseLayer/BigPoints%d_%d.png", chapter, open ? 1 : 2));
        // A chapter without its picture gets no button and no stars either, as both depend on the
        // picture's size.
        if (!picture) continue;
        picture->setPosition(at);
        // The higher order draws chapter 1 over its neighbours where the pictures overlap.
        addChild(picture, chapter == 1 ? 1 : 0);
        const engine::Size size = picture->getContentSize();

        engine::ControlButton* button = engine::ControlButton::create();
        button->setPreferredSize(size);
        button->setPosition(at);
        button->setTag(kFirstChapterTag + chapter - 1);
        // The flag is fixed when the strip is built; a level gained later shows only in a new
        // strip.
        button->setUserValue(open ? 1 : 0);
        button->addTargetWithActionForControlEvents(this, &MoveNode::onBtnClick,
                                                    engine::Control::kEventTouchUpInside);
        addChild(button);

        if (StarLevel* stars = StarLevel::create(global->getBigPointsStarNum(chapter))) {
            stars->setPosition(size.width * 0.5f, size.height / 7);
            picture->addChild(stars);
        }
    }
}

void MoveNode::onBtnClick(engine::Node* button) {
    MyLog("in MoveNode::onBtnClick");
    if (engine::UserDefault::getInstance().getBoolForKey("IsTurnOnEffect"))
        engine::AudioEngine::getInstance().playEffect("Music/btn.wav");
    auto* strip = dynamic_cast<MoveLayer*>(getParent());
    if (!strip || !strip->m_isClick) return;  // the touch was a drag
    // Tag 1002 gives 1002 - 999 = chapter 3.
    const int chapter = button->getTag() - (kFirstChapterTag - 1);
    if (button->getUserValue() == 1) {
        if (auto* map = dynamic_cast<ChooseLayer*>(strip->getParent()))
            map->createCloudLayer(chapter);
    } else if (chapter == 2) {
        // Of the locked chapters only the second explains itself; locked chapters 3 to 5 open
        // nothing and show no message.
        GameGlobal::getInstance()->showMsg(kSwampLocked);
    }
}
