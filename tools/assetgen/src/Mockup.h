#pragma once
// Run-screen mock-ups for reviewing the art in place (see Mockup.cpp). Called by main after
// the files are written; reads them back from the output directory.

#include <filesystem>

#include "Paint.h"

namespace assetgen {

// Composes chapter `chapter` (1..5) of the written tree under `assets` into a 480 x 900 PNG.
void writeRunMockup(const std::filesystem::path& assets, int chapter,
                    const std::filesystem::path& file);

}  // namespace assetgen
