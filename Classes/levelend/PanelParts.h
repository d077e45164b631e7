#pragma once
// The parts both level end panels (GameOver, GameFaile) build alike: the background
// picture that gives the panel its size, and the digit labels of the panels' number
// fonts. Each function adds what it makes to the panel, which owns it. Main thread only.

#include <string>

#include "engine/Types.h"

namespace engine {
class LabelAtlas;
class Node;
}  // namespace engine

namespace PanelParts {

// Adds the picture at `path` centred on `panel`, sizes the panel like the picture and
// returns that size. The picture must exist (the panels check it before they are built).
engine::Size addBackground(engine::Node* panel, const char* path);

// A digit label of `text` in the atlas `atlas` of glyphs width x height, starting at '0'.
engine::LabelAtlas* digits(const std::string& text, const char* atlas, int width, int height);

// A number of the panels' large font (GameOver/Nums.png), anchored at its lower left
// corner at `at` on `panel`.
engine::LabelAtlas* addNumber(engine::Node* panel, const std::string& text, engine::Vec2 at);

}  // namespace PanelParts
