/*
 * Starts a label empty, with the font, size and colour that TypesDef holds as defaults.
 */
#include "editor/ExLabel.h"

#include "frame/TypesDef.h"

ExLabel* ExLabel::create() {
    return engine::createAutoreleased<ExLabel>();
}

bool ExLabel::init() {
    if (!Label::init("", TypesDef::getfontName(), TypesDef::getfontSize())) return false;
    setColor(TypesDef::unpackColor(TypesDef::getfontColor()));
    return true;
}
