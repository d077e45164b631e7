#pragma once
// ClassPig: the base of every object that comes down the road (pickups, obstacles,
// bosses, most hazards) and itself the ordinary pig. An object is born small (scale 0.1)
// at the top of its lane, slides down the lane while growing to 1.1, tests every 0.01 s
// whether it touches the runner and removes itself at the bottom of the road or when it
// is smashed. Start-up (init) sets the road-object marker (user value -1111) by which the
// run finds its road objects among the run layer's children, then runs initData,
// showImage, startCheck, setPos and impact, in that order.
//
// Made by create(kind, lane) (subclasses: their own create of the same shape, through
// createRoadObject); the object adds itself to the run layer (setPos) and the caller keeps
// nothing. Owned by the run layer; its hit test is a 0.01 s timer and its trip an action,
// both run by the scheduler, so pausing the object (pauseMove) freezes it.
//
// The virtual operations below are in the order every subclass relies on; callers use
// them through this class.

#include <string>
#include <utility>

#include "engine/Node.h"
#include "engine/Ref.h"

namespace engine {
class Speed;
class Sprite;
}  // namespace engine

// What a road object counts as: only pigs (ordinary pigs and small bosses, marked by the
// spawner) are smashed by a charge's shock wave and shoved by a small boss.
enum Em_MoveDownType { Em_MoveDownOther = -1234, Em_MoveDownPig = -1233 };

class ClassPig : public engine::Node {
public:
    // User value of every road object.
    static constexpr int kRoadObjectMarker = -1111;
    // Height (design units) of the lanes' start points: a trip lasts 643 / m_speed s.
    static constexpr float kTripHeight = 643;
    static constexpr float kStartScale = 0.1f;
    static constexpr float kEndScale = 1.1f;
    static constexpr float kCheckInterval = 0.01f;  // seconds between hit tests
    // The base hit test shrinks the touching boxes by these (design units).
    static constexpr int kHitInsetX = 30;
    static constexpr int kHitInsetY = 40;

    // An ordinary pig in `lane` (0-4) after start-up; null if start-up fails.
    static ClassPig* create(int kind, int lane);
    // True for a node that carries the road-object marker.
    static bool isRoadObject(const engine::Node* node);
    // The chapter (1-5) of the run level: (level - 1) / 5 + 1.
    static int runChapter();

    // Start-up: marker, scale 0.1, initData, showImage, startCheck, setPos, impact.
    bool init() override;

    // 1. Reads the object's numbers (damage, frames, speed).
    virtual void initData();
    // 2. Sets m_moveDownType.
    virtual void setProperties(Em_MoveDownType type);
    // 3. Builds the picture (m_sprite) and sets the content size to it.
    virtual void showImage();
    // 4. Begins hit testing: checkHit every 0.01 s.
    virtual void startCheck();
    // 5. The base hit test (see the source): runner alive, same lane, the anchor points
    //    closer than the half sizes minus 30 (x) and 40 (y); the scale is not applied.
    virtual bool isHitPerson();
    // 6. One hit-testing tick: on a hit, stops the test and calls the runner's hitByPig.
    virtual void checkHit(float dt);
    // 7. Places the object at its lane's start point, on the run layer at z-order 2.
    virtual void setPos();
    // 8. Starts the trip down the lane: 643 / m_speed s, sine ease-in, growing to 1.1,
    //    then moveSelf; wrapped in a speed factor (2 at once while the runner charges).
    virtual void impact();
    // 9. Leaves the road: removed from its parent, its actions and timers stopped.
    virtual void moveSelf();
    // 10, 11. Freeze / unfreeze its timers and actions and m_sprite's actions.
    virtual void pauseMove(float dt);
    virtual void resumeMove(float dt);
    // 12. The runner smashes the object (a charge, a shock wave): the pig flies off.
    virtual void personHit();
    // 13. Sets the trip's speed factor (2 doubles the speed, 1 restores it).
    virtual void changeSpeed(float factor);

    // What the object is doing, for the dump: "paused", "testing" (moving and testing
    // hits) or "passing" (moving, no longer testing). Subclasses may name their own.
    virtual std::string stateName() const;
    // Class, lane, kind, type, speed, speed factor, state.
    void describeState(engine::NodeState& state) const override;

    engine::Sprite* m_sprite = nullptr;          // a child of the object
    engine::RefPtr<engine::Speed> m_moveAction;  // none until impact
    int m_roadNum = 2;
    int m_kind = 0;
    Em_MoveDownType m_moveDownType = Em_MoveDownOther;
    int m_damage = 0;     // blood taken from the runner by a hit
    int m_frames = 0;     // pictures of the running animation
    float m_speed = 200;  // design units per second
    bool m_isPaused = false;

protected:
    ClassPig(int kind, int lane);

    // Two-phase construction of a road object: new T(args...), init(), autorelease; null
    // (and nothing kept) when init fails. The object is then owned by the run layer.
    template <typename T, typename... Args>
    static T* createRoadObject(Args&&... args) {
        T* object = new T(std::forward<Args>(args)...);
        if (object->init()) {
            object->autorelease();
            return object;
        }
        object->release();
        return nullptr;
    }

    // Makes `sprite` the object's picture (m_sprite): added as a child at the centre of
    // the object, whose content size becomes the picture's. Road objects are anchored at
    // their centre, so position, scale and bounding box all centre on the picture.
    engine::Sprite* setMainPicture(engine::Sprite* sprite);
    // Is the 0.01 s hit test scheduled?
    bool isChecking() const;
};
