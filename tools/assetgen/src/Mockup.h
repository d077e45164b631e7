#pragma once
// Run-screen mock-ups for reviewing the art in place (see Mockup.cpp). Called by main after
// the files are written; reads them back from the output directory.

#include <filesystem>

#include "Paint.h"

namespace assetgen {

// Composes chapter `chapter` (1..5) of the written tree under `assets` into a 480 x 900 PNG.
void writeRunMockup(const std::filesystem::path& assets, int chapter,
                    const std::filesystem::path& file);
// Title page, chapter map, level picker and props house, written as <stem>-title.png etc.
void writeMenuMockups(const std::filesystem::path& assets, const std::filesystem::path& stem);

}  // namespace assetgen
