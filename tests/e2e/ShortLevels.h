#pragma once
// The game's assets with the short level table of tests/data/levelend (three rows a
// level) in place of the real one, as links under `out`, so that an end-to-end test wins
// a level in a few seconds of game time.

#include <filesystem>

#include "Process.h"

namespace e2etest {

inline void makeShortLevelAssets(const std::filesystem::path& out) {
    namespace fs = std::filesystem;
    const fs::path assets = fs::path(testsupport::sourceDir()) / "assets";
    fs::create_directories(out / "Data");
    for (const auto& entry : fs::directory_iterator(assets))
        if (entry.path().filename() != "Data")
            fs::create_symlink(entry.path(), out / entry.path().filename());
    for (const auto& entry : fs::directory_iterator(assets / "Data"))
        if (entry.path().filename() != "PointsInfo.json")
            fs::create_symlink(entry.path(), out / "Data" / entry.path().filename());
    fs::copy_file(fs::path(testsupport::sourceDir()) / "tests/data/levelend/Data/PointsInfo.json",
                  out / "Data/PointsInfo.json");
}

}  // namespace e2etest
