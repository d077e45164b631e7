#pragma once
// The parts both level end panels (GameOver, GameFaile) build alike: the background
// picture that gives the panel its size, the digit labels of the panels' number fonts and
// their picture buttons. Each function adds what it makes to the panel, which owns it.
// Main thread only.

#include <functional>
#include <string>

#include "engine/Types.h"

namespace engine {
class ControlButton;
class LabelAtlas;
class ModalLayer;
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

// A picture button (pictures `normal` and `pressed`) centred at `at` on `panel`, tagged
// `tag`, that runs `onClick` with itself on touch-up-inside; the panel forwards touches to
// it. Null (nothing added) when a picture is missing.
engine::ControlButton* addButton(engine::ModalLayer* panel, const std::string& normal,
                                 const std::string& pressed, engine::Vec2 at, int tag,
                                 std::function<void(engine::Node*)> onClick);

}  // namespace PanelParts
