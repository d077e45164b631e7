#pragma once
// The chapter strip's band: a layer centred on its position (anchor counts), as wide as
// the window and as high as its background picture, that turns horizontal drags inside
// it into scrolling of its content (MoveNode), and runs the content back into its bounds
// at 1000 units a second when a drag leaves it outside them. It watches touches at -129
// without swallowing, ahead of the chapter buttons, and tells them through m_isClick
// whether the touch was a tap (true) or a drag (false).
//
// Made by create() and owned by the chapter map (its child with tag 5). Touches arrive in
// the Director's input step; the run-back is an action.

#include "engine/Layer.h"

class MoveNode;

class MoveLayer : public engine::Layer {
public:
    static constexpr int kTouchPriority = -129;
    // Width of the strip's content (design units) and the run-back speed (units a second).
    static constexpr float kContentWidth = 1020;
    static constexpr float kBackSpeed = 1000;
    // Horizontal distance (design units, truncated) up to which a touch is still a tap.
    static constexpr int kClickSlop = 5;

    static MoveLayer* create();
    bool init() override;

    bool onTouchBegan(engine::Touch* touch) override;
    void onTouchMoved(engine::Touch* touch) override;
    void onTouchEnded(engine::Touch* touch) override;
    void onTouchCancelled(engine::Touch* touch) override;

    // Anchor point counts for the position.
    virtual void managerUI();
    // showBg(), then showSomething().
    virtual void showUI();
    // "ChooseLayer/MoveLayerBg.png" at the centre; content size (window width, its height).
    virtual void showBg();
    // The MoveNode at (0, 0).
    virtual void showSomething();

    // Runs the content back into [-(1020 - window width), 0] when it lies outside.
    void nodeBackAction();
    // The leftmost x the content may rest at: -(1020 - window width).
    float minContentX() const;

    // The dump: isClick and contentX (the strip's scroll, design units).
    void describeState(engine::NodeState& state) const override;

    engine::Vec2 m_lastPoint;
    engine::Vec2 m_beganPoint;
    MoveNode* m_moveNode = nullptr;
    bool m_isClick = true;

private:
    // The location lies inside the band (in the parent's space, which is the screen's).
    bool isInside(const engine::Vec2& location) const;
};
