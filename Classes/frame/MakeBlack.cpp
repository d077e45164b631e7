/*
 * Creates a black layer the size of the window in two phases; a failed base init makes init return
 * false before touches are configured.
 */
#include "frame/MakeBlack.h"

#include "engine/Director.h"
#include "frame/MyLog.h"

MakeBlack* MakeBlack::create() {
    return engine::createAutoreleased<MakeBlack>();
}

bool MakeBlack::init() {
    MyLog("in MakeBlack::init");
    engine::Size win = engine::Director::getInstance().getWinSize();
    if (!LayerColor::init(engine::Color4B{0, 0, 0, kOpacity}, win.width, win.height)) return false;
    setTouchEnabled(false);
    MyLog("in MakeBlack::init end");
    return true;
}
