#pragma once
// The level picker of one chapter: the five levels over a drifting cloud band, each with
// its selection ring (hidden), its picture (normal or disabled by the player's highest
// level), an empty button (tags 100-104, the enabled flag as user value), a preview of
// the pig that leads it (animated when enabled) and its best stars; and a back button
// (tag 0) to the chapter strip. A first touch on a level selects it; a second touch on the
// same level starts its run. The chapter map's start button starts the selection too.
//
// Made by create() and owned by the chapter map (its child with tag 6), which it asks for
// the strip on its back button. The cloud band drifts on actions; the buttons act on
// touch-down in the Director's input step.

#include <string>

#include "engine/Node.h"

namespace engine {
class Sprite;
}

class ChoiceSmallPoints : public engine::Node {
public:
    static constexpr int kBackBtnTag = 0;
    static constexpr int kFirstLevelTag = 100;  // level index in the chapter = tag - 99
    static constexpr float kDriftSeconds = 40;  // seconds for the band to drift its width

    static ChoiceSmallPoints* create(int chapter);
    virtual bool init(int chapter);
    using engine::Node::init;

    // The cloud band: two copies of "ChooseLayer/SmallPointsBg.png" taking turns.
    void showBg();
    // The back button and the five levels.
    void showBtn();
    // Starts the endless drift of one cloud copy.
    void moveAction(engine::Node* node);
    // Touch-down of every button of the picker.
    void onBtnClick(engine::Node* button);
    // Selects the level of button tag `tag` (100-104); a second selection of the same
    // level starts its run.
    void handleSelect(int tag);

    // Replaces the running scene with a new run of `level` (1-25).
    static void startLevel(int level);
    // Position of level index `index` (1-5) for a picker `width` wide (design units).
    static engine::Vec2 levelPosition(int index, float width);
    // The pig preview pattern of a level: "Pig/Big%d_", "Pig/Small%d_" or "Pig/Ordinary%d_"
    // by its bosses, filled with the chapter, followed by "%d.png".
    static std::string previewPattern(int level, int chapter);

    // The dump: chapter, selected and lastSelected level numbers.
    void describeState(engine::NodeState& state) const override;

    engine::Sprite* m_cloudBg1 = nullptr;
    engine::Sprite* m_cloudBg2 = nullptr;
    int m_bigPoints = 1;
    int m_selectedPoints = -1;  // level number selected, -1 while none
    int m_lastSelectedPoints = -2;

private:
    void addLevel(int index);
};
