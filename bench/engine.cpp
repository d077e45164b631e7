// The engine's frame against what SDL itself costs, measured in the same run.
//
// 1. Update: one Director frame (no drawing) with 200 sprites, each running a Speed-wrapped
//    move-and-grow sequence, a looping frame animation and a 0.01 s timer, against one
//    full-screen opaque copy of the software renderer at 480x900. Counter
//    "ratio_to_fullscreen_copy" (target <= 1.0).
// 2. Draw: 200 alpha-blended, rotated 100x100 sprites drawn through the scene graph and the
//    SdlRenderer, against the same 200 copies made by direct SDL calls on the same software
//    renderer. Counter "ratio_to_direct_sdl" (target <= 1.2).
// Each ratio comes from interleaved blocks of both workloads (median of the blocks), so
// both sides see the same machine state; the benchmarks' own times are printed too. The
// last line gives both ratios with their anchors.

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "RatioMain.h"
#include "engine/Animation.h"
#include "engine/Director.h"
#include "engine/Image.h"
#include "engine/IntervalActions.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/SdlRenderer.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture.h"

namespace {

using engine::RefPtr;

constexpr int kWidth = 480;
constexpr int kHeight = 900;
constexpr int kNodes = 200;
// Game time moves by this fixed step however long a frame really takes, so both the timed loops
// and the interleaved blocks advance actions and timers by the same amount per call.
constexpr float kFrame = 1.0f / 60.0f;

// Reads the clock once before and once after the whole batch, so the cost of the clock is spread
// over the calls. The calls count must be above zero: with 0 the division gives no usable number.
template <typename F>
double secondsPerCall(F&& work, int calls) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i)
        work();
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count() / calls;
}

// Takes its values by copy because it sorts them. An odd count gives the true middle (15 values:
// index 7; 9 values: index 4), an even count the upper of the two middle ones. The list must not
// be empty, since element 0 would then be read.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Interleaved blocks of both workloads; the median of each side's per-call time.
template <typename A, typename B>
std::pair<double, double> interleaved(A&& a, B&& b, int blocks, int calls) {
    std::vector<double> as, bs;
    // One block of each side per round, so a slow drift of the machine falls on both. The medians
    // are taken per side afterwards, so a caller's ratio is a ratio of medians and not a median of
    // per-round ratios.
    for (int i = 0; i < blocks; ++i) {
        as.push_back(secondsPerCall(a, calls));
        bs.push_back(secondsPerCall(b, calls));
    }
    return {median(as), median(bs)};
}

// One full-screen opaque copy on a software renderer, executed (flushed) each time.
class FullScreenCopy {
public:
    FullScreenCopy() {
        m_renderer = engine::SdlRenderer::createOffscreen(kWidth, kHeight);
        auto image = engine::Image::create(kWidth, kHeight, {40, 90, 160, 255});
        m_texture = SDL_CreateTextureFromSurface(m_renderer->getSdlRenderer(), image->getSurface());
        // A texture made from a surface with an alpha channel starts in blend mode; switching
        // blending off makes this a plain copy, the cheap anchor the update is compared with.
        SDL_SetTextureBlendMode(m_texture, SDL_BLENDMODE_NONE);
    }
    // The texture belongs to the renderer, so it has to go first. The destructor body runs before
    // m_renderer is destroyed, which gives that order.
    ~FullScreenCopy() { SDL_DestroyTexture(m_texture); }
    void operator()() {
        SDL_RenderCopy(m_renderer->getSdlRenderer(), m_texture, nullptr, nullptr);
        // SDL may queue render commands; without the flush the timing could cover the queueing and
        // miss the pixel work.
        SDL_RenderFlush(m_renderer->getSdlRenderer());
    }

private:
    std::unique_ptr<engine::SdlRenderer> m_renderer;
    SDL_Texture* m_texture = nullptr;
};

engine::Texture* solidTexture(int w, int h, engine::Color4B colour, const char* name) {
    return engine::Texture::createWithImage(engine::Image::create(w, h, colour), name);
}

// A soft-edged disc: per-pixel alpha, so every copy blends.
std::unique_ptr<engine::Image> discImage(int side) {
    auto image = engine::Image::create(side, side, {0, 0, 0, 0});
    const float r = side / 2.0f;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // Distances are measured from pixel centres, and alpha falls to zero over the last 6
            // pixels of the radius. With side 100, pixel (97, 50) lies about 47.50 from the
            // centre, so a is 2.50 / 6 = 0.416 and the stored alpha is 106; a corner gives a
            // negative value, clamped to 0.
            float d = std::hypot(x + 0.5f - r, y + 0.5f - r);
            float a = std::clamp((r - d) / 6.0f, 0.0f, 1.0f);
            image->setPixel(
                x, y, {250, std::uint8_t(120 + x), std::uint8_t(200 - y), std::uint8_t(a * 255)});
        }
    return image;
}

// The update scene: 200 sprites with their actions and timers, running in the Director.
struct UpdateScene {
    RefPtr<engine::Scene> scene;
    int ticks = 0;

    UpdateScene() {
        engine::Director& director = engine::Director::getInstance();
        director.reset();
        director.setRenderer(nullptr);
        engine::Random::seed(1, true);
        scene = engine::Scene::create();
        RefPtr<engine::Animation> animation = engine::Animation::create();
        const engine::Color4B colours[] = {
            {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};
        for (const auto& c : colours)
            animation->addSpriteFrame(engine::SpriteFrame::createWithTexture(
                solidTexture(30, 40, c, "frame"), engine::Rect(0, 0, 30, 40)));
        animation->setDelayPerUnit(0.1f);
        for (int i = 0; i < kNodes; ++i) {
            engine::Sprite* sprite =
                engine::Sprite::createWithSpriteFrame(animation->getFrames()[0]);
            // The remainders scatter the sprites repeatably, with x in 20..459 and y in 20..879,
            // inside the 480x900 area. Sprite 12, for example, lands at (24, 656).
            sprite->setPosition(float(20 + (i * 37) % 440), float(20 + (i * 53) % 860));
            scene->addChild(sprite);
            // The way back undoes the way there: the moves add up to zero and the scales multiply
            // to 1 (1.5 * 1/1.5). The endless repeat therefore keeps sprites near their start
            // apart from rounding.
            auto* there = engine::Spawn::create(engine::MoveBy::create(0.8f, {40, 60}),
                                                engine::ScaleBy::create(0.8f, 1.5f));
            auto* back = engine::Spawn::create(engine::MoveBy::create(0.8f, {-40, -60}),
                                               engine::ScaleBy::create(0.8f, 1 / 1.5f));
            // The factor cycles through 1, 1.25, 1.5, 1.75 and 2, so the 1.6 s there-and-back
            // takes between 1.6 s and 0.8 s and the sprites do not all change direction in the
            // same frame.
            sprite->runAction(engine::Speed::create(
                engine::RepeatForever::create(engine::Sequence::create(there, back)),
                1.0f + float(i % 5) * 0.25f));
            sprite->runAction(
                engine::RepeatForever::create(engine::Animate::create(animation.get())));
            // The callback keeps a pointer to this struct, so the struct must stay where it is
            // while the timers can fire. The interval is shorter than a frame: 1/60 s spans about
            // 1.67 intervals.
            sprite->schedule([this](float) { ++ticks; }, "tick", 0.01f);
        }
        director.runWithScene(scene.get());
        director.mainLoop(kFrame);  // the scene enters
    }
    // The Director outlives this struct and was given a scene whose timers point into it, so it is
    // reset while the members still exist.
    ~UpdateScene() { engine::Director::getInstance().reset(); }
    void operator()() { engine::Director::getInstance().mainLoop(kFrame); }
};

void BM_EngineUpdate200Nodes(benchmark::State& state) {
    UpdateScene update;
    FullScreenCopy copy;
    for (auto _ : state)
        update();
    // This runs after the benchmark loop and so stays out of the benchmark's own time. Both
    // objects are passed by reference: the scene carries on from where the loop left it, and its
    // ticks include these 15 * 100 frames.
    auto [updateSeconds, copySeconds] = interleaved(update, copy, 15, 100);
    state.counters["update_us"] = updateSeconds * 1e6;
    state.counters["fullscreen_copy_us"] = copySeconds * 1e6;
    state.counters["ratio_to_fullscreen_copy"] = updateSeconds / copySeconds;
    state.counters["timer_ticks_per_frame"] =
        double(update.ticks) / double(engine::Director::getInstance().getTotalFrames());
}
BENCHMARK(BM_EngineUpdate200Nodes)->Unit(benchmark::kMicrosecond);

// The drawing pair: the same sprites on the same software renderer.
struct DrawScenes {
    // Declared first so that it is destroyed last, after the scene and the engine texture. The raw
    // SDL texture is released in the destructor body, while its renderer is still alive.
    std::unique_ptr<engine::SdlRenderer> renderer;
    RefPtr<engine::Scene> scene;
    RefPtr<engine::Texture> texture;
    SDL_Texture* direct = nullptr;
    struct Placed {
        float x, y, degrees;
    };
    std::vector<Placed> placed;

    DrawScenes() {
        engine::Director::getInstance().reset();
        renderer = engine::SdlRenderer::createOffscreen(kWidth, kHeight);
        texture = engine::Texture::createWithImage(discImage(100), "disc");
        // Made from the same disc image as the engine's texture, so both sides blend identical
        // pixels.
        direct = SDL_CreateTextureFromSurface(renderer->getSdlRenderer(),
                                              texture->getImage()->getSurface());
        SDL_SetTextureBlendMode(direct, SDL_BLENDMODE_BLEND);
        scene = engine::Scene::create();
        for (int i = 0; i < kNodes; ++i) {
            // Centres stay at least 50 from each edge, half a sprite's side. Angles run from 7 to
            // 89 degrees, so no sprite is unrotated or at a right angle, where a copy could be
            // cheaper: sprite 10 gets 7 + 130 % 83 = 54.
            Placed p{float(50 + (i * 37) % 380), float(50 + (i * 53) % 800),
                     float(7 + i * 13 % 83)};
            placed.push_back(p);
            engine::Sprite* sprite = engine::Sprite::createWithTexture(texture.get());
            sprite->setPosition(p.x, p.y);
            sprite->setRotation(p.degrees);
            scene->addChild(sprite);
        }
    }
    ~DrawScenes() {
        SDL_DestroyTexture(direct);
        engine::Director::getInstance().reset();
    }
    // Visits the scene directly, without the Director, so no timers or actions are stepped and the
    // sprites stay exactly where directFrame draws them.
    void engineFrame() {
        renderer->beginFrame();
        scene->visit(*renderer, engine::AffineTransform::identity());
        renderer->endFrame();
    }
    void directFrame() {
        SDL_Renderer* r = renderer->getSdlRenderer();
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        const SDL_Rect source{0, 0, 100, 100};
        for (const Placed& p : placed) {
            // Turns a centre measured from the bottom edge into SDL's top-left corner measured
            // from the top. For y = 50 the top is 900 - 50 - 50 = 800, so the sprite covers the
            // lowest 100 rows. The null centre below makes SDL rotate about the middle of this
            // rectangle.
            const SDL_FRect dest{p.x - 50, float(kHeight) - p.y - 50, 100, 100};
            SDL_RenderCopyExF(r, direct, &source, &dest, p.degrees, nullptr, SDL_FLIP_NONE);
        }
        SDL_RenderFlush(r);
    }
};

void BM_DrawEngine200Sprites(benchmark::State& state) {
    DrawScenes scenes;
    for (auto _ : state)
        scenes.engineFrame();
    state.counters["copies"] = scenes.renderer->getStats().copies;
    // The lambdas share one DrawScenes, so both sides use the same renderer and placements. Each
    // side draws 9 * 20 = 180 frames.
    auto [engineSeconds, directSeconds] =
        interleaved([&] { scenes.engineFrame(); }, [&] { scenes.directFrame(); }, 9, 20);
    state.counters["engine_us"] = engineSeconds * 1e6;
    state.counters["direct_sdl_us"] = directSeconds * 1e6;
    state.counters["ratio_to_direct_sdl"] = engineSeconds / directSeconds;
}
BENCHMARK(BM_DrawEngine200Sprites)->Unit(benchmark::kMicrosecond);

// Also builds the engine scene, but outside the timed loop, so the reported time is that of the
// direct calls.
void BM_DrawDirectSdl200Sprites(benchmark::State& state) {
    DrawScenes scenes;
    for (auto _ : state)
        scenes.directFrame();
}
BENCHMARK(BM_DrawDirectSdl200Sprites)->Unit(benchmark::kMicrosecond);

void BM_FullScreenOpaqueCopy(benchmark::State& state) {
    FullScreenCopy copy;
    for (auto _ : state)
        copy();
}
BENCHMARK(BM_FullScreenOpaqueCopy)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::runWithRatioLine(argc, argv, [](const bench::KeepingReporter& r) {
        // These names must match the registered benchmarks, and the counter names below must match
        // those set in them. Renaming one means changing both places.
        const std::string update = "BM_EngineUpdate200Nodes";
        const std::string draw = "BM_DrawEngine200Sprites";
        return bench::ratioText("update/fullscreen copy (target <= 1.0)",
                                r.counter(update, "update_us"),
                                r.counter(update, "fullscreen_copy_us"), "us") +
               "; " +
               bench::ratioText("draw engine/direct SDL (target <= 1.2)",
                                r.counter(draw, "engine_us"), r.counter(draw, "direct_sdl_us"),
                                "us");
    });
}
