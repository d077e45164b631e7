#pragma once
// The content of the chapter strip: the five chapter pictures (open or locked by the
// player's highest level), an empty button over each (tags 1000-1004, the open flag as
// user value) and each chapter's stars. A tap on an open chapter asks the chapter map for
// that chapter's level picker; a drag (the strip's m_isClick false) opens nothing.
//
// Made by create() and owned by the MoveLayer (its child, moved by it). Built once; the
// buttons act in the Director's input step.

#include <string>

#include "engine/Node.h"

class MoveNode : public engine::Node {
public:
    static constexpr int kFirstChapterTag = 1000;  // chapter = tag - 999
    static constexpr int kChapterCount = 5;

    static MoveNode* create();
    bool init() override;

    // The chapter pictures, their buttons and stars.
    virtual void showUI();
    // Touch-up-inside of a chapter button.
    void onBtnClick(engine::Node* button);

    // Whether chapter `chapter` (1-5) is open for a player whose highest level is
    // `curpoints` (text that is no number counts as 0): it is once its first level is reached.
    static bool isChapterOpen(const std::string& curpoints, int chapter);
    // Position of chapter `chapter` (1-5) in the strip (design units).
    static engine::Vec2 chapterPosition(int chapter);
};
