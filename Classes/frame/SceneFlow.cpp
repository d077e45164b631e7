/*
 * Stores one factory per screen and builds a scene only when asked for one. Each getter calls its
 * factory or, while the slot is empty, falls back to missing; replaceScene accepts the null that
 * may result.
 */
#include "frame/SceneFlow.h"

#include <utility>

#include "engine/Director.h"
#include "engine/Log.h"

namespace {

// Returns a reference, so setter, reset and getter share one slot. As a function-local static it
// is constructed on first use, independent of the initialisation order between source files.
SceneFlow::TitlePageFactory& titlePageFactory() {
    static SceneFlow::TitlePageFactory factory;
    return factory;
}

SceneFlow::ChapterMapFactory& chapterMapFactory() {
    static SceneFlow::ChapterMapFactory factory;
    return factory;
}

engine::Scene* missing(const char* screen) {
    engine::log("SceneFlow: no %s scene is registered", screen);
    return nullptr;
}

}  // namespace

void SceneFlow::setTitlePage(TitlePageFactory factory) {
    titlePageFactory() = std::move(factory);
}

void SceneFlow::setChapterMap(ChapterMapFactory factory) {
    chapterMapFactory() = std::move(factory);
}

void SceneFlow::reset() {
    titlePageFactory() = nullptr;
    chapterMapFactory() = nullptr;
}

engine::Scene* SceneFlow::titlePage() {
    return titlePageFactory() ? titlePageFactory()() : missing("title page");
}

engine::Scene* SceneFlow::chapterMap(const std::string& giveGold, bool toLevelPicker) {
    return chapterMapFactory() ? chapterMapFactory()(giveGold, toLevelPicker)
                               : missing("chapter map");
}

void SceneFlow::replaceScene(engine::Scene* scene) {
    if (scene) engine::Director::getInstance().replaceScene(scene);
}
