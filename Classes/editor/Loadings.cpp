/*
 * Builds the loading panel, puts it into the running scene and lets a timer move the dark dot. The
 * dots are found again by tag, so the timer step needs nothing but the current index.
 */
#include "editor/Loadings.h"

#include "editor/LayerBg.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "frame/MyLog.h"
#include "frame/Tags.h"
#include "frame/UiTools.h"

namespace {

const engine::Color4B kWhite{255, 255, 255, 255};
const engine::Color4B kDark{100, 100, 100, 255};

}  // namespace

Loadings* Loadings::create() {
    return engine::createAutoreleased<Loadings>();
}

bool Loadings::init() {
    MyLog("in Loadings::init");
    engine::Scene* scene = engine::Director::getInstance().getRunningScene();
    if (!scene) {
        engine::log("Loadings: no running scene to show the panel in");
        return false;
    }
    if (!ModalLayer::init()) return false;
    // Places the panel by its centre, so the window's midpoint can serve as its position below.
    ignoreAnchorPointForPosition(false);
    setAnchorPoint({0.5f, 0.5f});
    setContentSize({kWidth, kHeight});
    LayerBgObj obj;
    obj.size = {kWidth, kHeight};
    obj.bgColor = {155, 155, 155, 255};
    LayerBg* bg = LayerBg::create(obj);
    if (!bg) return false;
    addChild(bg);

    engine::Label* text = UiTools::createLabel("正在加载，请稍候···", {0, 0});
    if (text) {
        text->setPosition(kWidth / 2, kHeight * 2 / 3);
        addChild(text);
    }
    LayerBgObj dot;
    dot.size = {5, 5};
    dot.bgColor = kWhite;
    for (int i = 1; i <= kDotCount; ++i) {
        LayerBg* d = LayerBg::create(dot);
        if (!d) return false;
        // Dots stand 12.5 apart from 150 on: dot 1 at 162.5, dot 4 at 200 (half the width), dot 7
        // at 237.5.
        d->setPosition(kWidth * 3 * 0.125f + kWidth * 0.25f * static_cast<float>(i) * 0.125f, 50);
        addChild(d, 0, kDotTagBase + i);
    }
    schedule(&Loadings::updateEffect, kStepSeconds);
    setTag(NodeTag::kLoading);
    engine::Size win = engine::Director::getInstance().getWinSize();
    setPosition(win.width / 2, win.height / 2);
    // Comes after every step that can fail, so a failed init leaves nothing in the scene.
    scene->addChild(this);
    MyLog("in Loadings::init end");
    return true;
}

LayerBg* Loadings::getDot(int i) const {
    return dynamic_cast<LayerBg*>(getChildByTag(kDotTagBase + i));
}

void Loadings::updateEffect(float) {
    // Index 0 matches no dot, so a round has eight steps, 2.4 s, one of them all white.
    if (++m_dotIndex > kDotCount) m_dotIndex = 0;
    for (int i = 1; i <= kDotCount; ++i) {
        if (LayerBg* d = getDot(i)) d->updateColor(i == m_dotIndex ? kDark : kWhite);
    }
}

void Loadings::moveLoadings() {
    MyLog("in Loadings::moveLoadings");
    // This ends the scene's hold on the panel, which may be destroyed here; touch no member
    // afterwards.
    removeFromParentAndCleanup(true);
}
