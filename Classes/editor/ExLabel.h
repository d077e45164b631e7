#pragma once
// ExLabel: a text label of the layout editor (element kind 2) in the game's default font,
// with the element's name and paths. Owned by its parent.

#include "editor/ExItem.h"
#include "engine/Label.h"

class ExLabel : public engine::Label, public ExItem {
public:
    // An empty label.
    static ExLabel* create();
    bool init() override;
};
