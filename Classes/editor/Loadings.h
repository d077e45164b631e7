#pragma once
// Loadings: a self-drawn "loading" panel, a grey rectangle with a text and a row of seven
// dots along which one dark dot walks every 0.3 s. While shown it blocks the screen: it
// claims every touch at priority -129, swallowing it. Created with its initialisation,
// which puts it (tag 10001) at the window centre of the running scene, the scene owning
// it; moveLoadings removes it. The walk runs in the timer step.

#include "engine/ModalLayer.h"

class LayerBg;

class Loadings : public engine::ModalLayer {
public:
    static constexpr float kWidth = 400;
    static constexpr float kHeight = 150;
    static constexpr int kDotCount = 7;
    static constexpr int kDotTagBase = 100;  // dot i (1 to 7) has the tag 100 + i
    static constexpr float kStepSeconds = 0.3f;

    // Null (logged) when no scene runs.
    static Loadings* create();
    bool init() override;

    // One step of the walk: the index advances (past 7 back to 0, when every dot is
    // white); the dot of the index turns dark, the others white.
    void updateEffect(float dt);
    void moveLoadings();

    int getDotIndex() const { return m_dotIndex; }
    LayerBg* getDot(int i) const;

private:
    int m_dotIndex = 0;  // 0 to 7; 0: no dark dot
};
