/*
 * Returns fixed defaults and keeps no state. The packed font colour and unpackColor depend on the
 * same byte order, so a change to one needs the other changed too.
 */
#include "frame/TypesDef.h"

std::string TypesDef::getfontName() {
    return "Arial";
}

float TypesDef::getfontSize() {
    return 30.0f;
}

unsigned int TypesDef::getfontColor() {
    // Three channels of 255 pack to 0xFFFFFF, which unpackColor turns back into {255, 255, 255}.
    return 255u | (255u << 8) | (255u << 16);
}

std::string TypesDef::getBtnNormalBgPath() {
    return "btnres/btnnormal1.png";
}

std::string TypesDef::getBtnPressBgPath() {
    return "";
}

engine::Color3B TypesDef::getBtnTextColor() {
    return {255, 255, 255};
}

std::string TypesDef::getEditNormalBgPath() {
    return "editres/editnormal.png";
}

std::string TypesDef::getEditPressBgPath() {
    return "";
}

std::string TypesDef::getEditDisableBgPath() {
    return "";
}

engine::Color3B TypesDef::getEditTextColor() {
    return {255, 255, 255};
}

engine::Color3B TypesDef::getEditPlaceHolderColor() {
    return {100, 100, 100};
}

std::string TypesDef::getGameBgPath() {
    return "bigbgres/gamebg.png";
}

std::string TypesDef::getPlayerHeadPath(int n) {
    return "playerhead/" + std::to_string(n) + ".png";
}

int TypesDef::getHeadNumber() {
    return 12;
}

engine::Color3B TypesDef::unpackColor(unsigned int packed) {
    // For 0x0A141E this gives red 30, green 20 and blue 10; bits above the lowest 24 are ignored.
    return {static_cast<std::uint8_t>(packed & 0xff),
            static_cast<std::uint8_t>((packed >> 8) & 0xff),
            static_cast<std::uint8_t>((packed >> 16) & 0xff)};
}
