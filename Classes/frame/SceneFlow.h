#pragma once
// The one seam through which code changes to a screen that lives on a higher floor than
// itself: a run or a level end panel returning to the chapter map, the screen base going
// back to the title page. The top floor (GameApplication::registerScenes) fills the
// factories once at start-up, and test fixtures do the same; callers ask for a scene and
// make it the running one. Code on the same floor as the screen, or above it, uses the
// screen's own scene() instead.
//
// An unfilled factory gives null (logged) and replaceScene(null) keeps the running scene,
// so a game built without a screen degrades to "nothing happens", never to a crash.
// Main thread only.

#include <functional>
#include <string>

namespace engine {
class Scene;
}

class SceneFlow {
public:
    using TitlePageFactory = std::function<engine::Scene*()>;
    // `giveGold`: the login gift text shown on arrival ("0" for none); `toLevelPicker`:
    // open on the level picker of the last run's chapter.
    using ChapterMapFactory =
        std::function<engine::Scene*(const std::string& giveGold, bool toLevelPicker)>;

    static void setTitlePage(TitlePageFactory factory);
    static void setChapterMap(ChapterMapFactory factory);
    // Forgets every factory (tests).
    static void reset();

    // A new scene of that screen; null (logged) while no factory is set or when the
    // screen cannot be built.
    static engine::Scene* titlePage();
    static engine::Scene* chapterMap(const std::string& giveGold, bool toLevelPicker);

    // Replaces the running scene with `scene`; keeps the running scene when it is null.
    static void replaceScene(engine::Scene* scene);
};
