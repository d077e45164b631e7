#pragma once
// BloodStar: the runner's blood on the HUD, one "GameInterface/LifeStar.png" per blood
// point in a row from the left (star i, tagged i, at ((i - 1) x star width, 0)). Made by
// create() by the HUD, which owns it; updated by GameInterface::updatePersonBlood.

#include "engine/Node.h"

class BloodStar : public engine::Node {
public:
    static BloodStar* create();
    bool init() override;

    // Shows n stars (none for n < 1): removes the stars beyond n from the end of the row
    // or adds the missing ones after the last; the others stay as they are.
    void updateStar(int n);

    int m_starNum = 0;  // stars shown

private:
    void addStar(int i);  // star i (1-based), tagged i
};
