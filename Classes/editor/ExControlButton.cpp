/*
 * Makes the button from a background alone, passing null ahead of it.
 */
#include "editor/ExControlButton.h"

ExControlButton* ExControlButton::create(engine::Scale9Sprite* background) {
    return engine::createAutoreleased<ExControlButton>(nullptr, background);
}
