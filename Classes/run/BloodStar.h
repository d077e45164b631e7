#pragma once
// BloodStar: the runner's blood on the HUD, one "GameInterface/LifeStar.png" per blood
// point in a row from the left (star i, tagged i, at ((i - 1) x star width, 0)). Made by
// create() by the HUD, which owns it; updated by GameInterface::updatePersonBlood.

#include "engine/Node.h"

class BloodStar : public engine::Node {
public:
    static BloodStar* create();
    bool init() override;

    // Removes every star and shows n new ones (none for n < 1).
    void updateStar(int n);

    int m_starNum = 0;  // stars shown
};
