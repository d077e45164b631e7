/*
 * Covers the running scene with a modal overlay. create() checks that a scene runs, init() builds
 * the turning picture and puts the overlay into that scene, and onExit() takes away the dimming
 * layer. That layer is the overlay's sibling in the scene, not its child, so m_makeBlack is the
 * only link from one to the other.
 */
#include "net/Loading.h"

#include "engine/CompositeActions.h"
#include "engine/Director.h"
#include "engine/IntervalActions.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "frame/MakeBlack.h"
#include "frame/MyLog.h"

Loading* Loading::create() {
    if (!engine::Director::getInstance().getRunningScene()) {
        engine::log("Loading: no running scene to cover");
        return nullptr;
    }
    return engine::createAutoreleased<Loading>();
}

bool Loading::init() {
    MyLog("in Loading::init");
    if (!ModalLayer::init()) return false;
    engine::Director& director = engine::Director::getInstance();
    engine::Scene* scene = director.getRunningScene();
    if (!scene) return false;

    ignoreAnchorPointForPosition(false);
    engine::Sprite* flash = engine::Sprite::create(kPicture);
    if (flash) {
        setContentSize(flash->getContentSize());
        flash->setPosition(getContentSize().width / 2, getContentSize().height / 2);
        // One action turns the picture by -360 degrees in 1 second, a full circle, so each repeat
        // starts at the angle where the last one ended.
        flash->runAction(
            engine::RepeatForever::create(engine::RotateBy::create(1.0f, kTurnDegreesPerSecond)));
        addChild(flash);
    } else {
        // Still an overlay: blocking the screen matters more than the picture.
        setContentSize({0, 0});
        engine::log("Loading: %s could not be shown", kPicture);
    }

    MakeBlack* black = MakeBlack::create();
    if (black) {
        black->setPosition(0, 0);
        scene->addChild(black);
        m_makeBlack = black;
    }

    setTag(kTag);
    engine::Size win = director.getWinSize();
    setPosition(win.width / 2, win.height / 2);
    scene->addChild(this);
    MyLog("in Loading::init end");
    return true;
}

void Loading::onExit() {
    MyLog("in Loading::onExit");
    ModalLayer::onExit();
    // The handle is null when MakeBlack::create() gave nothing, and clearing it below lets a
    // repeated exit skip this block.
    if (m_makeBlack) {
        m_makeBlack->removeFromParent();
        m_makeBlack = nullptr;
    }
    MyLog("in Loading::onExit end");
}
