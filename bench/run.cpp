// The busiest run the game can make, against the frame it must fit in, measured in one run.
//
// Every level is first simulated for 20 s of game time and the one with the most road
// objects on the road on average is taken (the runner is kept alive: full blood every
// frame, revived at once; it charges whenever the charge button is ready, as a keen player
// does). Then, on that level, after 20 s of play:
// 1. BM_BusiestRunFrame: per frame, the Director's update (input, timers, actions) and the
//    drawing of the whole run scene on the software renderer at 480x900, each as a
//    fraction of the 16.7 ms frame (mean and worst over 20 s). Target: update + draw
//    (mean) <= 0.25. BM_HazardLevelFrame measures the same on level 20 (volcano, magma,
//    boss fire) and level 25 (birds, ice, snow).
// 2. BM_BusiestRunSimulation: headless play, update only, 60 s of game time: game seconds
//    per second of wall time. Target >= 1000 (aim 2000).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "RatioMain.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/SdlRenderer.h"
#include "engine/UserDefault.h"
#include "frame/GameGlobal.h"
#include "persistence/LocalData.h"
#include "road/ClassPig.h"
#include "run/ClassPerson.h"
#include "run/GameInterface.h"
#include "run/GameScene.h"
#include "run/SomeIcon.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr double kFrameBudget = 1.0 / 60.0;
constexpr int kLevels = 25;

using Clock = std::chrono::steady_clock;

double since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A guest with full blood at the top level of prop "1001", in a fresh settings store.
void prepareGuest() {
    static const std::string dir =
        (std::filesystem::temp_directory_path() / "hoof-bench-run").string();
    std::filesystem::remove_all(dir);
    engine::FileUtils::getInstance().setWritablePath(dir);
    engine::UserDefault& settings = engine::UserDefault::getInstance();
    settings.reload();
    settings.setBoolForKey("IsGuide1", true);
    settings.setBoolForKey("IsGuide2", true);
    settings.setBoolForKey("IsTurnOnEffect", true);
    settings.setBoolForKey("IsTurnOnMusic", false);
    engine::AudioEngine::getInstance().setBackend(engine::AudioEngine::Backend::Recording);
    GameGlobal::destroyInstance();
    LocalData::initLocalData();
    GameGlobal* global = GameGlobal::getInstance();
    PropsInfo blood = global->getPropsById("1001");
    blood.level = blood.maxLevel.empty() ? "10" : blood.maxLevel;
    global->setPropsById(blood, "1001");
}

int roadObjectCount() {
    int count = 0;
    if (GameScene* layer = GameGlobal::getInstance()->getGameLayer())
        for (engine::Node* child : layer->getChildren())
            count += ClassPig::isRoadObject(child);
    return count;
}

// One frame of play: the runner kept alive (full blood, revived at once: a huge blood
// would make the HUD lay a star per point on every hit), the charge whenever the button is
// ready, then the Director's frame.
void playFrame() {
    if (ClassPerson* person = GameGlobal::getInstance()->getPerson()) {
        if (!person->m_isAlive) person->fuhuoSuccess();
        person->m_blood = ClassPerson::fullBlood();
    }
    GameInterface* hud = GameGlobal::getInstance()->getGameInterface();
    if (hud && !hud->getImpactIcon()->m_isRestoring) hud->pressImpactBtn();
    engine::Director::getInstance().mainLoop(kFrame);
}

// A run of `level` played for `seconds`; the mean count of road objects meanwhile.
double startRun(int level, double seconds) {
    engine::Director& director = engine::Director::getInstance();
    director.reset();
    director.setRenderer(nullptr);
    engine::Random::seed(20261223, true);
    prepareGuest();
    director.runWithScene(GameScene::scene(level));
    long frames = std::lround(seconds * 60);
    double objects = 0;
    for (long i = 0; i < frames; ++i) {
        playFrame();
        objects += roadObjectCount();
    }
    return frames > 0 ? objects / static_cast<double>(frames) : 0;
}

struct Busiest {
    int level = 1;
    double objects = 0;
};

const Busiest& busiestLevel() {
    static Busiest busiest = [] {
        Busiest best;
        for (int level = 1; level <= kLevels; ++level) {
            double objects = startRun(level, 20);
            if (objects > best.objects) best = {level, objects};
        }
        std::printf("busiest run: level %d, %.1f road objects on average\n", best.level,
                    best.objects);
        return best;
    }();
    return busiest;
}

// Update and draw of every frame of 20 s of `level`, after 20 s of play.
void measureFrames(benchmark::State& state, int level) {
    std::unique_ptr<engine::SdlRenderer> renderer = engine::SdlRenderer::createOffscreen(480, 900);
    startRun(level, 20);
    engine::Director& director = engine::Director::getInstance();
    renderer->setDesignSize(director.getWinSize());
    double updateSum = 0, drawSum = 0, updateWorst = 0, drawWorst = 0, objects = 0;
    long frames = 0;
    for (auto _ : state) {
        for (int i = 0; i < 1200; ++i) {
            Clock::time_point start = Clock::now();
            playFrame();
            double update = since(start);
            start = Clock::now();
            director.drawScene(*renderer);
            double draw = since(start);
            updateSum += update;
            drawSum += draw;
            updateWorst = std::max(updateWorst, update);
            drawWorst = std::max(drawWorst, draw);
            objects += roadObjectCount();
            ++frames;
        }
    }
    double n = static_cast<double>(frames);
    state.counters["level"] = level;
    state.counters["road_objects"] = objects / n;
    state.counters["update_fraction"] = updateSum / n / kFrameBudget;
    state.counters["draw_fraction"] = drawSum / n / kFrameBudget;
    state.counters["frame_fraction"] = (updateSum + drawSum) / n / kFrameBudget;
    state.counters["update_worst_fraction"] = updateWorst / kFrameBudget;
    state.counters["draw_worst_fraction"] = drawWorst / kFrameBudget;
    director.reset();
}

void BM_BusiestRunFrame(benchmark::State& state) {
    measureFrames(state, busiestLevel().level);
}
BENCHMARK(BM_BusiestRunFrame)->Unit(benchmark::kMillisecond)->Iterations(1);

// The chapter hazards' own load: level 20 (chapter 4's big boss: volcano, magma, fire) and
// level 25 (chapter 5's big boss: birds, ice, the snow of its frost).
void BM_HazardLevelFrame(benchmark::State& state) {
    measureFrames(state, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_HazardLevelFrame)->Arg(20)->Arg(25)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_BusiestRunSimulation(benchmark::State& state) {
    const Busiest& busiest = busiestLevel();
    startRun(busiest.level, 20);
    constexpr int kFrames = 3600;  // 60 s of game time
    double wall = 0;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        for (int i = 0; i < kFrames; ++i)
            playFrame();
        wall += since(start);
    }
    double gameSeconds = static_cast<double>(state.iterations()) * kFrames * kFrame;
    state.counters["x_real_time"] = gameSeconds / wall;
    state.counters["road_objects_at_end"] = roadObjectCount();
    engine::Director::getInstance().reset();
}
BENCHMARK(BM_BusiestRunSimulation)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// The last line: each measured frame (update + draw, mean) against the 16.7 ms budget, and
// the headless simulation's game time against the wall time it took.
int main(int argc, char** argv) {
    return bench::runWithRatioLine(argc, argv, [](const bench::KeepingReporter& reporter) {
        const double budgetMs = kFrameBudget * 1e3;
        auto frame = [&](const char* name, const char* benchmark) {
            return bench::ratioText(name, reporter.counter(benchmark, "frame_fraction") * budgetMs,
                                    budgetMs, "ms per frame");
        };
        return frame("busiest frame/budget (target <= 0.25)", "BM_BusiestRunFrame/iterations:1") +
               "; " +
               frame("level 20 frame/budget (target <= 0.25)",
                     "BM_HazardLevelFrame/20/iterations:1") +
               "; " +
               frame("level 25 frame/budget (target <= 0.25)",
                     "BM_HazardLevelFrame/25/iterations:1") +
               "; " +
               bench::ratioText(
                   "simulation game/wall time (target >= 1000)",
                   reporter.counter("BM_BusiestRunSimulation/iterations:3", "x_real_time"), 1,
                   "game s per wall s");
    });
}
