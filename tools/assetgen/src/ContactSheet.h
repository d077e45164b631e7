#pragma once
// Contact sheets for reviewing the art: one PNG per asset folder with every picture of that
// folder at game scale (1 pixel = 1 design unit) on a checkerboard, its file name under it.

#include <filesystem>
#include <vector>

#include "Registry.h"

namespace assetgen {

// Writes <dir>/<folder>.png for every folder of `pictures` ('/' in a folder name becomes '-',
// the root folder is "root"), on up to `threads` threads. Returns the number of sheets written.
int writeContactSheets(const std::filesystem::path& dir, std::vector<const Output*> pictures,
                       unsigned threads);

}  // namespace assetgen
