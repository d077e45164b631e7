#pragma once
// Questions the screen tests ask of the running scene: the message box standing in it and
// its text, a node's centre on the screen, the running scene's tag. A mixin over the
// fixture `Base` (one with a static director()), so that fixtures of different bases
// share it; the menus and level end fixtures carry it.

#include <string>

#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/ScrollView.h"
#include "frame/MsgBox.h"

template <typename Base>
class ScreenQueries : public Base {
protected:
    using Base::director;

    // The message box standing in the running scene (the running scene must exist).
    static MsgBox* box() {
        return static_cast<MsgBox*>(director().getRunningScene()->getChildByTag(MsgBox::kTag));
    }
    // The text of the message box standing in the running scene ("" when none stands).
    static std::string boxText() {
        MsgBox* shown = box();
        if (!shown) return "";
        return shown->getTextView()->getContainer()->getChildren()[0]->getDisplayText();
    }
    // The centre of a node on the screen (design units).
    static engine::Vec2 centreOf(engine::Node* node) {
        engine::Size size = node->getContentSize();
        return node->convertToWorldSpace({size.width / 2, size.height / 2});
    }
    static int runningSceneTag() { return director().getRunningScene()->getTag(); }
};
