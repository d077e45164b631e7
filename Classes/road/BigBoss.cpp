/*
 * Runs the boss as a repeating cycle on top of the ClassPig start-up. The timer set in init fires
 * bossCommand, which hides the body and plays a command picture; its end leads through overCommand
 * to checkPerson, which moves the boss and calls attack. m_commandSprite is non-null exactly while
 * a command plays, and the guard in bossCommand, the pause methods and stateName rely on that.
 * Hits arrive separately through buckleBlood, which stops the timer and opens the end panel when
 * blood runs out.
 */
#include "road/BigBoss.h"

#include "engine/CompositeActions.h"
#include "engine/InstantActions.h"
#include "engine/NodeState.h"
#include "engine/Random.h"
#include "engine/Sprite.h"
#include "frame/Actions.h"
#include "frame/GameGlobal.h"
#include "frame/MyLog.h"
#include "frame/UiTools.h"
#include "levelend/GameOver.h"
#include "road/AbsorbStar.h"
#include "road/BossFire.h"
#include "road/ClassBianBian.h"
#include "road/ClassFences.h"
#include "run/ClassPerson.h"

namespace {
constexpr float kBossScale = 0.5f;
constexpr float kFrameSeconds = 0.1f;
}  // namespace

BigBoss::BigBoss(int kind, int lane) : ClassPig(kind, lane) {}

BigBoss* BigBoss::create(int kind, int lane) {
    return createRoadObject<BigBoss>(kind, lane);
}

// Chapter 1 gives row 3, chapter 2 row 6 and chapter 5 row 15.
int BigBoss::tableRow(int chapter) {
    return (chapter - 1) * 3 + 3;
}

// The count must match the numbered pictures of the chapter, since it tells FrameAnimation how
// many to play. At 0.1 s each, the longest command (15) lasts 1.5 s, well inside the 5 s interval.
int BigBoss::getCommandFrame(int chapter) {
    switch (chapter) {
        case 1:
            return 15;
        case 2:
            return 13;
        case 3:
            return 12;
        case 4:
            return 5;
        case 5:
            return 14;
        default:
            return 1;
    }
}

bool BigBoss::init() {
    MyLog("in BigBoss::init");
    if (!ClassPig::init()) return false;
    setScale(kBossScale);
    schedule(&BigBoss::bossCommand, kCommandInterval);
    blood = kStartBlood;
    GameGlobal::getInstance()->setBoss(this);
    MyLog("in BigBoss::init end");
    return true;
}

// showImage uses m_frames, so this has to run before it.
void BigBoss::initData() {
    PigsProperties row = GameGlobal::getInstance()->getPigsProperties(tableRow(runChapter()));
    m_damage = row.damage;
    m_frames = row.frameNum;
    m_speed = static_cast<float>(row.speed);
}

void BigBoss::showImage() {
    int chapter = runChapter();
    setMainPicture(engine::Sprite::create(UiTools::StringFormat("Pig/Big%d_1.png", chapter)));
    // Built in two steps because StringFormat would consume the second %d, which FrameAnimation
    // needs for the picture number. Chapter 2 gives "Pig/Big2_%d.png".
    std::string format = UiTools::StringFormat("Pig/Big%d_", chapter) + "%d.png";
    if (engine::ActionInterval* idle =
            Actions::FrameAnimation(format, m_frames, kFrameSeconds, false))
        m_sprite->runAction(engine::RepeatForever::create(idle));
}

void BigBoss::startCheck() {}

void BigBoss::impact() {}

// The command picture is a node with actions of its own, so it is paused here in addition to the
// boss.
void BigBoss::pauseMove(float dt) {
    ClassPig::pauseMove(dt);
    if (m_commandSprite) m_commandSprite->pauseSchedulerAndActions();
}

void BigBoss::resumeMove(float dt) {
    ClassPig::resumeMove(dt);
    if (m_commandSprite) m_commandSprite->resumeSchedulerAndActions();
}

void BigBoss::bossCommand(float) {
    MyLog("in BigBoss::bossCommand");
    if (m_commandSprite) return;  // the last command is still playing
    GameGlobal::playEffect("Music/bossfanu.wav");
    if (m_sprite) m_sprite->setVisible(false);
    int chapter = runChapter();
    m_commandSprite =
        engine::Sprite::create(UiTools::StringFormat("Pig/BossCommand/%d_1.png", chapter));
    // Without a picture there is no animation to end the command, so the attack follows at once.
    if (!m_commandSprite) {
        overCommand();
        return;
    }
    m_commandSprite->setPosition(getContentSize().width / 2, getContentSize().height / 2);
    addChild(m_commandSprite);
    std::string format = UiTools::StringFormat("Pig/BossCommand/%d_", chapter) + "%d.png";
    m_commandSprite->runAction(engine::Sequence::create(
        Actions::FrameAnimation(format, getCommandFrame(chapter), kFrameSeconds, false),
        engine::CallFunc::create([this] {
            m_commandSprite->removeFromParentAndCleanup(true);
            // Cleared before overCommand, so that the boss no longer counts as commanding when it
            // attacks, and the next timer tick can start a new command.
            m_commandSprite = nullptr;
            overCommand();
        })));
}

void BigBoss::overCommand() {
    if (m_sprite) m_sprite->setVisible(true);
    checkPerson(0);
}

void BigBoss::checkPerson(float) {
    MyLog("in BigBoss::checkPerson");
    ClassPerson* person = GameGlobal::getInstance()->getPerson();
    if (!person) return;
    // The boss takes over the runner's lane as its own before attacking; without a runner it
    // neither moves nor attacks.
    m_roadNum = person->roadNum;
    setPosition(GameGlobal::getInstance()->getStartPosByRoadNum(m_roadNum));
    attack(runChapter(), m_roadNum);
}

void BigBoss::attack(int chapter, int lane) {
    GameGlobal* global = GameGlobal::getInstance();
    if (chapter >= 1 && chapter <= 3) {
        // Chapters 1 to 3 draw a lane from 0 to 4, independent of the runner's. The created
        // objects add themselves to the run layer, so the returned pointers are not kept.
        int target = engine::Random::nextMod(5);
        engine::Vec2 start = global->getStartPosByRoadNum(target);
        if (chapter == 1)
            ClassBianBian::create(0, target, start);
        else if (chapter == 2)
            AbsorbStar::create(target, start);
        else
            ClassFences::create(0, target, start);
    } else if (chapter == 4) {
        BossFire::create(lane);
    } else if (chapter == 5) {
        if (ClassPerson* person = global->getPerson()) person->frozen();
    }
}

void BigBoss::buckleBlood(int n) {
    MyLog("in BigBoss::buckleBlood");
    // Lets the win happen once: with blood 1, a hit of 1 gives 0 and opens the panel, and a
    // further hit returns here.
    if (blood <= 0) return;
    blood -= n;
    if (blood > 0) return;
    // A fallen boss attacks no more; the level complete panel takes over the run.
    unschedule(&BigBoss::bossCommand);
    GameOver::create(true);
}

std::string BigBoss::stateName() const {
    // Tested first, so a beaten boss reports "beaten" even while paused or commanding.
    if (blood <= 0) return "beaten";
    if (m_isPaused) return "paused";
    return m_commandSprite ? "commanding" : "idle";
}

void BigBoss::describeState(engine::NodeState& state) const {
    ClassPig::describeState(state);
    state.set("blood", blood);
}
