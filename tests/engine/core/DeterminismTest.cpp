// A seeded headless run of N frames gives the same state every time: the engine core
// keeps no order that depends on addresses or the clock.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "EngineFixture.h"
#include "engine/InstantActions.h"
#include "engine/IntervalActions.h"
#include "engine/Random.h"

using namespace engine;

namespace {

class DeterminismTest : public EngineFixture {
protected:
    // Spawns a node a tenth of a second with random lanes and speeds; each node moves
    // down under a speed factor, grows, and removes itself; returns the scene's state.
    std::string run(int frames) {
        Scene* scene = runScene(Scene::create());
        scene->schedule(
            [scene](float) {
                Node* node = Node::create();
                node->setPosition(static_cast<float>(Random::nextMod(5) * 96 + 48), 643);
                node->setUserValue(Random::nextMod(1000));
                scene->addChild(node, Random::nextMod(3));
                const float seconds = 1.0f + static_cast<float>(Random::nextMod(200)) / 100;
                auto* trip = Speed::create(
                    Sequence::create(
                        Spawn::create(MoveTo::create(seconds, {node->getPositionX(), 0}),
                                      ScaleTo::create(seconds, 2)),
                        RemoveSelf::create()),
                    1);
                node->runAction(trip);
                node->schedule([trip](float) { trip->setSpeed(Random::nextMod(2) + 1.0f); },
                               "speed", 0.25f);
            },
            "spawn", 0.1f);
        runFrames(frames);
        std::ostringstream state;
        state << director().getTotalFrames() << ':';
        for (Node* child : scene->getChildren())
            state << child->getUserValue() << '@' << child->getPositionX() << ','
                  << child->getPositionY() << 'x' << child->getScale() << ';';
        return state.str();
    }
};

}  // namespace

TEST_F(DeterminismTest, TheSameSeedGivesTheSameRun) {
    const std::string first = run(300);
    director().reset();
    Random::unlock();
    Random::seed(kSeed, true);
    const std::string second = run(300);
    EXPECT_EQ(first, second);
    EXPECT_GT(first.size(), 200u);  // a real scene with many nodes, not an empty one
}
