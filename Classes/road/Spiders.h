#pragma once
// Spiders: a creature that crosses the top of the road from one side to the other (300
// design units a second), stops for 0.5 s above a random lane, drops its hazard into that
// lane and goes on; and the spider itself, whose drop is a cobweb (Cobwebs). The base of
// the other creatures: MudMonster, SandMonster and the chapter-5 Bird.
//
// A plain node, not a road object: it carries no marker, so the game's pause does not
// stop it; a drop it makes during a pause starts paused (the ClassFences rule). Made by
// the spawner (create(side)); it adds itself to the run layer (z-order 0), which owns it,
// and removes itself when its crossing ends. Its drop check is a 0.01 s timer.

#include <string>

#include "engine/Node.h"

namespace engine {
class Action;
class Sprite;
}  // namespace engine

class Spiders : public engine::Node {
public:
    static constexpr float kWalkSpeed = 300;   // design units per second
    static constexpr float kOutside = 100;     // starts this far outside the screen
    static constexpr float kWalkHeight = 643;  // the height of the lanes' start points
    static constexpr float kStopSeconds = 0.5f;

    // side true: enters from the right edge and walks left; false: from the left. Null
    // when there is no run layer.
    static Spiders* create(bool side);
    using engine::Node::init;

    // Stores the side, stands outside the screen, joins the run layer, then showImage,
    // getDoPos, startCheck and doAction.
    virtual bool init(bool side);
    // The creature's looping picture.
    virtual void showImage();
    // Draws the drop lane (random mod 5); the drop point is that lane's start point.
    virtual void getDoPos();
    // check every 0.01 s.
    virtual void startCheck();
    // Once past the drop point: stops checking and drops (doSomething).
    virtual void check(float dt);
    // The whole crossing, (screen width + 200) / 300 s, then removal.
    virtual void doAction();
    // Stops for 0.5 s and drops a cobweb into the drop lane.
    virtual void doSomething();
    // The crossing and the picture's animation stop / go on.
    virtual void pauseMove(float dt);
    virtual void resumeMove(float dt);

    // Class, side, drop lane and state ("entering", "dropping", "leaving"), for the dump.
    void describeState(engine::NodeState& state) const override;

    bool isFromRight() const { return m_side; }
    int getDoRoadNum() const { return m_doRoadNum; }
    const engine::Vec2& getDoPoint() const { return m_doPos; }
    bool isStopped() const { return m_isStopped; }
    bool hasDropped() const { return m_hasDropped; }

protected:
    Spiders() = default;

    // Two-phase construction of a creature: new T, init(side), autorelease; null when
    // init fails. The creature is then owned by the run layer.
    template <typename T>
    static T* createCreature(bool side) {
        T* creature = new T();
        if (creature->init(side)) {
            creature->autorelease();
            return creature;
        }
        creature->release();
        return nullptr;
    }
    // The start-up of init at height y (design units).
    bool initAt(bool side, float y);
    // A sprite that loops `format` 1 ... n at 0.1 s, mirrored when `mirrored`; becomes
    // m_sprite, a child of the creature.
    void showLoopingPicture(const std::string& first, const std::string& format, int n,
                            bool mirrored);
    // The drop of doSomething: pause, drop, resume 0.5 s later.
    template <typename Drop>
    void dropAndWait() {
        pauseMove(0);
        Drop::create(0, m_doRoadNum, m_doPos);
        scheduleOnce(&Spiders::resumeMove, kStopSeconds);
    }

    engine::Sprite* m_sprite = nullptr;
    engine::Vec2 m_doPos;
    bool m_side = false;
    int m_doRoadNum = 0;
    bool m_isStopped = false;
    bool m_hasDropped = false;
};
