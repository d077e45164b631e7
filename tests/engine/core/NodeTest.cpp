// The node tree: order of children, geometry, life in the running scene, drawing order
// and ownership through the autorelease pool.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineFixture.h"
#include "RecordingRenderer.h"
#include "engine/IntervalActions.h"
#include "engine/Layer.h"
#include "engine/Node.h"

using namespace engine;

namespace {

class NodeTest : public EngineFixture {
protected:
    // A member, not a local: nodes still in the scene write into it when TearDown resets.
    std::vector<std::string> journal;
};

// Draws nothing but writes its name into a shared journal when drawn.
class Journaled : public Node {
public:
    // Sets the journal and name that the overrides write with. m_journal is null until then, so a
    // Journaled is to be made here and not directly.
    static Journaled* create(std::vector<std::string>* journal, std::string name) {
        auto* node = createAutoreleased<Journaled>();
        node->m_journal = journal;
        node->m_name = std::move(name);
        return node;
    }
    void draw(Renderer&, const AffineTransform&) override { m_journal->push_back(m_name); }
    void onEnter() override {
        Node::onEnter();
        m_journal->push_back("enter " + m_name);
    }
    // Writes before passing the call on, unlike onEnter. The journal therefore shows children
    // first for entering, and the parent first for coming on stage and for leaving.
    void onEnterTransitionDidFinish() override {
        m_journal->push_back("on stage " + m_name);
        Node::onEnterTransitionDidFinish();
    }
    void onExit() override {
        m_journal->push_back("exit " + m_name);
        Node::onExit();
    }

private:
    std::vector<std::string>* m_journal = nullptr;
    std::string m_name;
};

void expectRect(const Rect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.origin.x, x, 1e-3);
    EXPECT_NEAR(r.origin.y, y, 1e-3);
    EXPECT_NEAR(r.size.width, w, 1e-3);
    EXPECT_NEAR(r.size.height, h, 1e-3);
}

}  // namespace

// Within one z-order the later arrival comes later, and reorderChild counts as a new arrival. By z
// the list is b at -1, d at 0, then a, c and e at 1. visit is called directly, so no running scene
// is needed.
TEST_F(NodeTest, ChildrenAreOrderedByZThenByOrderOfAdding) {
    Node* parent = Node::create();
    parent->addChild(Journaled::create(&journal, "a"), 1);
    parent->addChild(Journaled::create(&journal, "b"), -1);
    parent->addChild(Journaled::create(&journal, "c"), 1);
    parent->addChild(Journaled::create(&journal, "d"), 0);
    Node* e = Journaled::create(&journal, "e");
    parent->addChild(e, 5);
    parent->reorderChild(e, 1);  // now after a and c, its z-order peers

    RecordingRenderer renderer;
    parent->visit(renderer, AffineTransform::identity());
    EXPECT_EQ(journal, (std::vector<std::string>{"b", "d", "a", "c", "e"}));
    ASSERT_EQ(parent->getChildrenCount(), 5u);
    EXPECT_EQ(parent->getChildren().front()->getZOrder(), -1);
}

// back, at -3, is drawn before its parent and front, at 0, after it: zero counts as in front.
// Hiding a node skips its whole subtree, so the child of hidden leaves no line either.
TEST_F(NodeTest, ParentDrawsBetweenNegativeAndOtherChildrenAndInvisibleDrawsNothing) {
    Node* root = Journaled::create(&journal, "root");
    Node* hidden = Journaled::create(&journal, "hidden");
    hidden->addChild(Journaled::create(&journal, "under hidden"));
    hidden->setVisible(false);
    root->addChild(Journaled::create(&journal, "front"), 0);
    root->addChild(Journaled::create(&journal, "back"), -3);
    root->addChild(hidden, 2);

    RecordingRenderer renderer;
    root->visit(renderer, AffineTransform::identity());
    EXPECT_EQ(journal, (std::vector<std::string>{"back", "root", "front"}));
}

TEST_F(NodeTest, TagsParentsAndRefusedAdditions) {
    Node* parent = Node::create();
    Node* first = Node::create();
    Node* second = Node::create();
    parent->addChild(first, 0, 7);
    // second gets the lower z-order, so a search in drawing order would find it before first.
    parent->addChild(second, -1, 7);
    EXPECT_EQ(parent->getChildByTag(7), first);  // first added, whatever the z-order
    EXPECT_EQ(parent->getChildByTag(8), nullptr);
    EXPECT_EQ(first->getParent(), parent);

    Node* other = Node::create();
    other->addChild(first);  // already has a parent: refused, nothing changes
    EXPECT_EQ(first->getParent(), parent);
    EXPECT_EQ(other->getChildrenCount(), 0u);
    first->addChild(parent);  // a cycle: refused
    EXPECT_EQ(parent->getParent(), nullptr);
    parent->addChild(nullptr);

    parent->removeChildByTag(7);
    EXPECT_EQ(parent->getChildByTag(7), second);
    second->removeFromParent();
    // Zero here also shows that the null child passed in above was not kept.
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    EXPECT_EQ(second->getParent(), nullptr);
}

// The box starts at the position minus the anchor times the scaled size. With the centred anchor
// and scales 2 and 0.5 the size is 200 x 25, so it starts at 200 - 100 = 100 and 300 - 12.5 =
// 287.5. A quarter turn swaps the sides: 50 x 100 from 175, 250. A negative scale reaches left of
// the position, yet the width stays positive. An ignored anchor puts the corner at the position
// itself.
TEST_F(NodeTest, BoundingBoxFollowsAnchorScaleRotationAndIgnoreAnchor) {
    struct Case {
        const char* name;
        Vec2 anchor;
        bool ignoreAnchor;
        float scaleX, scaleY, rotation;
        Rect expected;
    };
    // Content 100 x 50 at position (200, 300).
    const Case cases[] = {
        {"anchor at the origin", {0, 0}, false, 1, 1, 0, {200, 300, 100, 50}},
        {"centred anchor", {0.5f, 0.5f}, false, 1, 1, 0, {150, 275, 100, 50}},
        {"ignore anchor", {0.5f, 0.5f}, true, 1, 1, 0, {200, 300, 100, 50}},
        {"scaled about the anchor", {0.5f, 0.5f}, false, 2, 0.5f, 0, {100, 287.5f, 200, 25}},
        {"quarter turn", {0.5f, 0.5f}, false, 1, 1, 90, {175, 250, 50, 100}},
        {"flipped by a negative scale", {0, 0}, false, -1, 1, 0, {100, 300, 100, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* node = Node::create();
        node->setContentSize({100, 50});
        node->setPosition(200, 300);
        node->setAnchorPoint(c.anchor);
        node->ignoreAnchorPointForPosition(c.ignoreAnchor);
        node->setScaleX(c.scaleX);
        node->setScaleY(c.scaleY);
        node->setRotation(c.rotation);
        Rect box = node->boundingBox();
        expectRect(box, c.expected.origin.x, c.expected.origin.y, c.expected.size.width,
                   c.expected.size.height);
    }
}

// A quarter turn clockwise takes 10, 0 to 0, -10, and the parent's offset of 100, 100 then gives
// 100, 90. Converting back has to undo both steps.
TEST_F(NodeTest, RotationIsClockwiseAndSpacesConvertBothWays) {
    Node* parent = Node::create();
    parent->setPosition(100, 100);
    Node* child = Node::create();
    child->setRotation(90);
    parent->addChild(child);
    // Clockwise with y up: the child's +x axis points down in the parent.
    Vec2 world = child->convertToWorldSpace({10, 0});
    EXPECT_NEAR(world.x, 100, 1e-4);
    EXPECT_NEAR(world.y, 90, 1e-4);
    Vec2 back = child->convertToNodeSpace(world);
    EXPECT_NEAR(back.x, 10, 1e-4);
    EXPECT_NEAR(back.y, 0, 1e-4);
}

TEST_F(NodeTest, TypeNameHasNoNamespace) {
    EXPECT_EQ(Node::create()->getTypeName(), "Node");
    EXPECT_EQ(Layer::create()->getTypeName(), "Layer");
    EXPECT_EQ(LayerColor::create()->getTypeName(), "LayerColor");
}

// Enter lines for the whole branch come before the first on stage line. The removed branch can
// still be read, since the pool holds it until a frame ends and none runs here.
TEST_F(NodeTest, EnterAndExitReachTheWholeSubtreeWhenItJoinsOrLeavesTheRunningScene) {
    Scene* scene = runScene(Scene::create());
    Node* branch = Journaled::create(&journal, "branch");
    branch->addChild(Journaled::create(&journal, "leaf"));
    EXPECT_FALSE(branch->isRunning());
    scene->addChild(branch);
    EXPECT_TRUE(branch->isRunning());
    EXPECT_TRUE(branch->getChildren()[0]->isRunning());
    branch->removeFromParent();
    EXPECT_FALSE(branch->getChildren()[0]->isRunning());
    EXPECT_EQ(journal, (std::vector<std::string>{"enter leaf", "enter branch", "on stage branch",
                                                 "on stage leaf", "exit branch", "exit leaf"}));
}

// A node that, entering, adds a sibling to its parent (a screen opening a box on its scene).
class AddsOnEnter : public Node {
public:
    // The added node is kept in a RefPtr: until onEnter hands it to the parent, the pool alone
    // might hold it and would let it go at a frame's end.
    static AddsOnEnter* create(Node* added) {
        auto* node = createAutoreleased<AddsOnEnter>();
        node->m_added = added;
        return node;
    }
    void onEnter() override {
        Node::onEnter();
        // Runs while the parent may be going through its children to enter them, so that list can
        // grow during the walk. A parent is required, as the result of getParent is not checked.
        getParent()->addChild(m_added.get());
    }

private:
    RefPtr<Node> m_added;
};

// box joins a scene that is in the middle of entering and has to be entered as well. A node
// outside the running scene keeps its actions paused, and the move would stay at 0.
TEST_F(NodeTest, AChildAddedWhileItsParentEntersEntersToo) {
    Node* box = Node::create();
    Scene* scene = Scene::create();
    scene->addChild(AddsOnEnter::create(box));
    runScene(scene);
    EXPECT_TRUE(box->isRunning());
    box->runAction(MoveBy::create(1, {10, 0}));
    runSeconds(1);
    EXPECT_FLOAT_EQ(box->getPositionX(), 10) << "its actions run";
}

TEST_F(NodeTest, RemovingWithCleanupStopsActionsAndTimersWithoutCleanupKeepsThem) {
    Scene* scene = runScene(Scene::create());
    int firings = 0;
    auto make = [&]() {
        Node* node = Node::create();
        scene->addChild(node);
        node->runAction(MoveBy::create(10, {100, 0}));
        node->schedule([&firings](float) { ++firings; }, "tick");
        return node;
    };

    Node* cleaned = make();
    RefPtr<Node> keepCleaned(cleaned);
    cleaned->removeFromParentAndCleanup(true);
    EXPECT_EQ(cleaned->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(cleaned->isScheduled("tick"));

    Node* kept = make();
    // The pool lets go at the end of the frame below, so this reference keeps the node alive while
    // it is out of the scene.
    RefPtr<Node> keepKept(kept);
    runFrames(1);
    // Both nodes share one count, so a single firing after one frame belongs to kept and shows
    // that cleaned no longer ticks.
    EXPECT_EQ(firings, 1);
    kept->removeFromParentAndCleanup(false);
    const float x = kept->getPositionX();
    runFrames(3);  // paused while out of the scene
    EXPECT_EQ(firings, 1);
    EXPECT_FLOAT_EQ(kept->getPositionX(), x);
    scene->addChild(kept);  // resumes on enter
    runFrames(1);
    EXPECT_EQ(firings, 2);
    // The move goes on from where it stopped: 100 units in 10 s is about 0.17 a frame.
    EXPECT_GT(kept->getPositionX(), x);
}

TEST_F(NodeTest, AutoreleasedObjectsLiveUntilTheEndOfTheFrameUnlessRetained) {
    struct Probe : Node {
        bool* destroyed = nullptr;
        ~Probe() override { *destroyed = true; }
    };
    bool orphanGone = false, childGone = false, heldGone = false;
    Scene* scene = runScene(Scene::create());
    auto* orphan = createAutoreleased<Probe>();
    orphan->destroyed = &orphanGone;
    auto* child = createAutoreleased<Probe>();
    child->destroyed = &childGone;
    scene->addChild(child);
    auto* held = createAutoreleased<Probe>();
    held->destroyed = &heldGone;
    RefPtr<Probe> holder(held);

    EXPECT_TRUE(AutoreleasePool::getInstance().contains(orphan));
    runFrames(1);
    EXPECT_TRUE(orphanGone);
    EXPECT_FALSE(childGone);  // the parent retains it
    EXPECT_FALSE(heldGone);   // the RefPtr retains it
    holder.reset();
    EXPECT_TRUE(heldGone);
    // The pool gave up its reference at the end of the frame, so the parent's was the last one and
    // the child dies at once, just as held did when holder was reset.
    child->removeFromParent();
    EXPECT_TRUE(childGone);
}
