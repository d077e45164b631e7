#include "editor/LayerBg.h"

#include "engine/Renderer.h"
#include "frame/MyLog.h"

LayerBg* LayerBg::create(const LayerBgObj& obj) {
    return engine::createAutoreleased<LayerBg>(obj);
}

bool LayerBg::init(const LayerBgObj& obj) {
    MyLog("in LayerBg::init");
    m_obj = obj;
    if (!LayerColor::init(obj.bgColor, obj.size.width, obj.size.height)) return false;
    MyLog("in LayerBg::init end");
    return true;
}

void LayerBg::updateColor(const engine::Color4B& color) {
    m_obj.bgColor = color;
    setColor4B(color);
}

void LayerBg::draw(engine::Renderer& renderer, const engine::AffineTransform& nodeToWorld) {
    LayerColor::draw(renderer, nodeToWorld);
    if (!m_obj.isDrawLine || m_obj.lineWidth <= 0) return;
    const float w = getContentSize().width;
    const float h = getContentSize().height;
    const float lw = m_obj.lineWidth;
    const float half = lw / 2;
    // Top and bottom run the whole width, corners included; the sides fill in between, so
    // a translucent frame is not blended twice at the corners.
    renderer.fillRect({-half, h - half, w + lw, lw}, nodeToWorld, m_obj.lineColor);
    renderer.fillRect({-half, -half, w + lw, lw}, nodeToWorld, m_obj.lineColor);
    if (h > lw) {
        renderer.fillRect({-half, half, lw, h - lw}, nodeToWorld, m_obj.lineColor);
        renderer.fillRect({w - half, half, lw, h - lw}, nodeToWorld, m_obj.lineColor);
    }
}
