/*
 * Builds the opening screen with the shared screen helpers and answers the back key with a quit
 * confirmation.
 */
#include "menus/StartScreen.h"

#include "frame/MyLog.h"

StartScreen* StartScreen::create() {
    return createScreen<StartScreen>();
}

engine::Scene* StartScreen::scene() {
    return sceneOf<StartScreen>(kSceneTag, "StartScreen");
}

void StartScreen::keyBackClicked() {
    MyLog("in StartScreen::keyBackClicked");
    showQuitConfirmation();
    MyLog("in StartScreen::keyBackClicked end");
}
