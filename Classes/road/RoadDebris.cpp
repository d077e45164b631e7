#include "road/RoadDebris.h"

#include "engine/Action.h"
#include "engine/Sprite.h"
#include "frame/GameGlobal.h"
#include "frame/UiTools.h"

RoadDebris::RoadDebris(int kind, int lane) : ClassPig(kind, lane) {}

RoadDebris* RoadDebris::create(int kind, int lane) {
    return createRoadObject<RoadDebris>(kind, lane);
}

void RoadDebris::initData() {
    m_speed = 200;
}

// The object keeps a content size of zero: debris is scenery and is measured by nothing.
void RoadDebris::showImage() {
    int chapter = (GameGlobal::getInstance()->m_runLevel - 1) / 5 + 1;
    m_sprite =
        engine::Sprite::create(UiTools::StringFormat("RoadDebris/%d/%d.png", chapter, m_kind));
    addChild(m_sprite);
}

void RoadDebris::startCheck() {}
