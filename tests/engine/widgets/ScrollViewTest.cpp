// ScrollView: offset limits, dragging with the finger, bouncing back, the scroll
// notification on every offset change, and clipping to the view.

#include <vector>

#include "EngineFixture.h"
#include "ModalPanel.h"
#include "engine/Layer.h"
#include "engine/Renderer.h"
#include "engine/ScrollView.h"

using namespace engine;

namespace {

struct CountingDelegate : ScrollViewDelegate {
    std::vector<Vec2> offsets;
    void scrollViewDidScroll(ScrollView* view) override {
        offsets.push_back(view->getContentOffset());
    }
};

// A view of 200 x 120 at (100, 300) in the scene onto a container of the given size.
ScrollView* makeView(Node* parent, Size content,
                     ScrollView::Direction direction = ScrollView::Direction::Vertical) {
    auto* container = Node::create();
    container->setContentSize(content);
    auto* view = ScrollView::create({200, 120}, container);
    view->setDirection(direction);
    view->setPosition(100, 300);
    parent->addChild(view);
    return view;
}

class ScrollViewTest : public EngineFixture {};

TEST_F(ScrollViewTest, OffsetLimitsFollowTheContentSize) {
    struct Case {
        const char* name;
        Size content;
        Vec2 min, max;
    };
    const Case cases[] = {
        // The message box's text: 500 high in a 120-high view; (0, -380) shows the top.
        {"taller than the view", {200, 500}, {0, -380}, {0, 0}},
        {"shorter sits at the top", {200, 50}, {0, 70}, {0, 70}},
        {"exactly the view", {200, 120}, {0, 0}, {0, 0}},
        {"wider scrolls left", {1020, 120}, {-820, 0}, {0, 0}},
        {"narrower sits at the left", {100, 120}, {0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* scene = runScene(Scene::create());
        ScrollView* view = makeView(scene, c.content);
        EXPECT_EQ(view->minContainerOffset(), c.min);
        EXPECT_EQ(view->maxContainerOffset(), c.max);
    }
}

TEST_F(ScrollViewTest, DragMovesTheContentAlongItsDirectionOnly) {
    auto* scene = runScene(Scene::create());
    ScrollView* view = makeView(scene, {200, 500});
    view->setContentOffset({0, -380});
    // Drag up by 100 (and sideways by 40, which a vertical view ignores): the content
    // follows the finger exactly.
    director().queueTouchBegan({150, 320});
    runFrames(1);
    for (int i = 1; i <= 4; ++i) {
        director().queueTouchMoved({150.0f + 10 * i, 320.0f + 25 * i});
        runFrames(1);
        EXPECT_EQ(view->getContentOffset(), Vec2(0, -380.0f + 25 * i));
    }
    EXPECT_TRUE(view->isDragging());
    director().queueTouchEnded({190, 420});
    runSeconds(1);  // released inside the limits: it may glide, but stays inside
    Vec2 offset = view->getContentOffset();
    EXPECT_GE(offset.y, -280);
    EXPECT_LE(offset.y, 0);
    EXPECT_EQ(offset.x, 0);
}

TEST_F(ScrollViewTest, DraggedPastALimitItBouncesBackInside) {
    auto* scene = runScene(Scene::create());
    ScrollView* view = makeView(scene, {200, 500});
    view->setContentOffset({0, -380});
    // Down by 80 from the top position: past the top limit, followed at half speed.
    swipe({150, 400}, {150, 320}, 8);
    EXPECT_LT(view->getContentOffset().y, -380);
    EXPECT_GT(view->getContentOffset().y, -460);
    runSeconds(0.5);
    EXPECT_FLOAT_EQ(view->getContentOffset().y, -380);
}

TEST_F(ScrollViewTest, NotBounceableClampsDrags) {
    auto* scene = runScene(Scene::create());
    ScrollView* view = makeView(scene, {1020, 120}, ScrollView::Direction::Horizontal);
    view->setBounceable(false);
    swipe({150, 350}, {250, 350});  // right: already at the left end
    EXPECT_EQ(view->getContentOffset(), Vec2(0, 0));
    view->setContentOffset({-5000, 0});
    EXPECT_EQ(view->getContentOffset(), Vec2(-820, 0));
}

TEST_F(ScrollViewTest, EveryOffsetChangeNotifiesTheDelegateProgrammaticOnesIncluded) {
    auto* scene = runScene(Scene::create());
    ScrollView* view = makeView(scene, {200, 500});
    CountingDelegate delegate;
    view->setDelegate(&delegate);

    view->setContentOffset({0, -380});
    ASSERT_EQ(delegate.offsets.size(), 1u);
    view->setContentOffset({0, -380});  // no change, no notification
    EXPECT_EQ(delegate.offsets.size(), 1u);

    view->setContentOffset({0, -100}, true);
    EXPECT_EQ(delegate.offsets.size(), 1u);  // animated: starts with the next frame
    runSeconds(ScrollView::kAnimationDuration + 0.1);
    EXPECT_GT(delegate.offsets.size(), 3u);
    EXPECT_EQ(delegate.offsets.back(), Vec2(0, -100));
    for (std::size_t i = 1; i < delegate.offsets.size(); ++i)
        EXPECT_GT(delegate.offsets[i].y, delegate.offsets[i - 1].y);  // eases straight there

    std::size_t before = delegate.offsets.size();
    tap({150, 350});  // a tap does not scroll
    runFrames(5);
    EXPECT_EQ(delegate.offsets.size(), before);
    swipe({150, 320}, {150, 360});
    EXPECT_GT(delegate.offsets.size(), before);
}

TEST_F(ScrollViewTest, TouchesOutsideTheViewOrWhileHiddenAreNotClaimed) {
    auto* scene = runScene(Scene::create());
    ScrollView* view = makeView(scene, {200, 500});
    Touch outside(1, {99, 350});
    EXPECT_FALSE(view->onTouchBegan(&outside));
    Touch inside(2, {100, 300});
    view->setVisible(false);
    EXPECT_FALSE(view->onTouchBegan(&inside));
    view->setVisible(true);
    EXPECT_TRUE(view->onTouchBegan(&inside));
    view->onTouchEnded(&inside);
}

TEST_F(ScrollViewTest, ModalPanelForwardsDragsToItsTextView) {
    auto* scene = runScene(Scene::create());
    ScrollView* under = makeView(scene, {200, 500});  // a list on the screen below
    under->setContentOffset({0, -380});
    auto* panel = ModalPanel::create();
    scene->addChild(panel, 1000);
    ScrollView* text = makeView(panel, {200, 500});
    text->setContentOffset({0, -380});
    panel->addModalPart(text);
    runFrames(1);
    swipe({150, 320}, {150, 380});  // up by 60; a glide may carry it further
    EXPECT_GE(text->getContentOffset().y, -320);
    EXPECT_LE(text->getContentOffset().y, 0);
    EXPECT_EQ(under->getContentOffset(), Vec2(0, -380));
}

// Records the clip rectangles asked for while drawing.
struct ClipRecorder : Renderer {
    std::vector<Rect> pushed;
    int depth = 0;
    int maxDepth = 0;
    void beginFrame() override {}
    void endFrame() override {}
    void drawQuad(Texture&, const TextureQuad&, const AffineTransform&) override {}
    void fillRect(const Rect&, const AffineTransform&, Color4B) override {}
    void pushClip(const Rect& rect) override {
        pushed.push_back(rect);
        maxDepth = std::max(maxDepth, ++depth);
    }
    void popClip() override { --depth; }
};

TEST_F(ScrollViewTest, DrawingIsClippedToTheViewInSceneSpace) {
    auto* scene = runScene(Scene::create());
    auto* panel = Node::create();
    panel->setPosition(40, 60);
    scene->addChild(panel);
    ScrollView* view = makeView(panel, {200, 500});
    view->ignoreAnchorPointForPosition(false);
    view->setAnchorPoint({0.5f, 0.5f});  // centred on (100, 300) in the panel
    ClipRecorder renderer;
    director().drawScene(renderer);
    ASSERT_EQ(renderer.pushed.size(), 1u);
    EXPECT_EQ(renderer.pushed[0], Rect(40, 300, 200, 120));
    EXPECT_EQ(view->getViewRectInScene(), Rect(40, 300, 200, 120));
    EXPECT_EQ(renderer.depth, 0);

    view->setClippingToBounds(false);
    renderer.pushed.clear();
    director().drawScene(renderer);
    EXPECT_TRUE(renderer.pushed.empty());
}

}  // namespace
