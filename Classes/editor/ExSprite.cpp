/*
 * Makes a sprite only when its path passes two tests.
 */
#include "editor/ExSprite.h"

#include "editor/EditorTools.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

ExSprite* ExSprite::create(const std::string& path) {
    if (!EditorTools::isSafeResPath(path)) {
        engine::log("ExSprite: \"%s\" is not a picture path inside the assets", path.c_str());
        return nullptr;
    }
    // Asked after the text check, so an unsafe path is never looked up here.
    if (!engine::FileUtils::getInstance().isFileExist(path)) {
        engine::log("ExSprite: no picture \"%s\"", path.c_str());
        return nullptr;
    }
    return engine::createAutoreleased<ExSprite>(path);
}
