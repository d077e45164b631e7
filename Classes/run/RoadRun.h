#pragma once
// RoadRun: the impression of running. The road picture is not scrolled but animated in
// place (two pictures alternating every 0.2 s) under a streaming wind overlay; while the
// runner charges the normal wind gives way to a stronger impact wind and a chapter blur
// picture lies over the road. The road objects move on their own (ClassPig).
//
// Made by create() by the run layer, placed at (window width / 2, 0) with anchor (0.5, 0)
// and registered; found through GameGlobal::getRoadRun(). Its animations are actions.

#include "engine/Node.h"

namespace engine {
class Sprite;
}

class RoadRun : public engine::Node {
public:
    static constexpr float kFrameSeconds = 0.2f;

    static RoadRun* create();
    bool init() override;

    // The run started: road and winds animate, the normal wind shows.
    void start();
    // A charge begins (true) or ends (false): blur and impact wind on, normal wind off.
    void personImpact(bool on);
    // The game's pause: the road stops, the overlays hide; resume shows them again.
    void pauseMove();
    void resumeMove();

    engine::Sprite* getBlurSprite() const { return m_blurSprite; }
    engine::Sprite* getRoadSprite() const { return m_roadSprite; }
    engine::Sprite* getNormalWind() const { return m_normalWind; }
    engine::Sprite* getImpactWind() const { return m_impactWind; }

    void describeState(engine::NodeState& state) const override;

    bool m_isImpact = false;

private:
    engine::Sprite* m_blurSprite = nullptr;
    engine::Sprite* m_roadSprite = nullptr;
    engine::Sprite* m_normalWind = nullptr;
    engine::Sprite* m_impactWind = nullptr;
};
