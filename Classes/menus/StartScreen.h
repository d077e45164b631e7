#pragma once
// The first screen of the game until the title page takes its place: the screen base's
// background, and the quit confirmation on the back key (a confirmed quit saves a guest's
// progress, then ends the game). Runs in a scene tagged like the title page (0).

#include "menus/GameLogin.h"

class StartScreen : public GameLogin {
public:
    static constexpr int kSceneTag = SceneTag::kFirstPage;

    static StartScreen* create();
    static engine::Scene* scene();

    void keyBackClicked() override;
};
