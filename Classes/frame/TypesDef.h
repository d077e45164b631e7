#pragma once
// The game's defaults for fonts, colours and widget pictures (static getters only), used
// by UiTools when a caller leaves a choice empty. Sizes are in points, colours 0-255.

#include <string>

#include "engine/Types.h"

class TypesDef {
public:
    static std::string getfontName();
    static float getfontSize();
    // Packed as one integer, red in the lowest byte, then green, then blue.
    static unsigned int getfontColor();
    static std::string getBtnNormalBgPath();
    static std::string getBtnPressBgPath();
    static engine::Color3B getBtnTextColor();
    static std::string getEditNormalBgPath();
    static std::string getEditPressBgPath();
    static std::string getEditDisableBgPath();
    static engine::Color3B getEditTextColor();
    static engine::Color3B getEditPlaceHolderColor();
    static std::string getGameBgPath();
    // "playerhead/<n>.png".
    static std::string getPlayerHeadPath(int n);
    static int getHeadNumber();

    // The packed form of getfontColor as a colour.
    static engine::Color3B unpackColor(unsigned int packed);
};
