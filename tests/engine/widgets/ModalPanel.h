#pragma once
// A bare modal panel for widget tests: engine::ModalLayer with a create(), so a test can
// stand a dialog over a screen and add its buttons or text views as the panel's parts.

#include "engine/ModalLayer.h"

class ModalPanel : public engine::ModalLayer {
public:
    static ModalPanel* create() { return engine::createAutoreleased<ModalPanel>(); }
};
