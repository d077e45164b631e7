#pragma once
// HoldingDrop: the base of the drops that hold the runner (cobweb, mud, sand, magma, ice).
// A drop comes down its lane from where it was dropped like any placed obstacle (200
// units/s, growing from 0.1 to 1.1; paused at once when dropped during a pause); a runner
// of its lane that it touches (base hit test, every 0.01 s) is held by it
// (ClassPerson::attackByMonster with the drop's hold) and the drop leaves the road at once.
// A subclass names its hold and its picture; the drop adds itself to the run layer
// (z-order 0), which owns it.

#include "road/ClassFences.h"
#include "run/ClassPerson.h"

class HoldingDrop : public ClassFences {
public:
    // 200 units/s; no damage (a hold costs no blood).
    void initData() override;
    // The still picture, or its first frame looping with the next (2 frames, 0.1 s each)
    // when the drop is animated.
    void showImage() override;
    void startCheck() override;
    // On a hit: stops testing, holds the runner, leaves the road.
    void checkHit(float dt) override;

protected:
    // kind is 0; lane 0-4; start in the run layer's space. `picture` is the still picture
    // or the first frame; `frames` a printf pattern of the frames 1-2, or null when still.
    HoldingDrop(int kind, int lane, const engine::Vec2& start, Em_AttackPersonObj hold,
                const char* picture, const char* frames);

private:
    Em_AttackPersonObj m_hold;
    const char* m_picture;
    const char* m_frames;
};
