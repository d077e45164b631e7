/*
 * Lays out a string in a font and optional box, and draws it as one textured quad. Each setter
 * that changes a value runs refresh(), which measures at once, so the content size is current, but
 * only stores the layout. The first getTexture(), usually from draw(), turns that layout into
 * pixels and discards it. So m_layout means work still to do and m_texture work done, and at most
 * one of them is set.
 */
#include "engine/Label.h"

#include <cmath>

#include "engine/Image.h"
#include "engine/Renderer.h"
#include "engine/Texture.h"
#include "text/FontLibrary.h"
#include "text/TextLayout.h"

namespace engine {

Label::Label() = default;

Label::~Label() {
    dropTexture();
}

// Clears the finished texture and the pending layout together, so neither can show outdated text.
// The release pairs with the retain in getTexture().
void Label::dropTexture() const {
    if (m_texture) m_texture->release();
    m_texture = nullptr;
    m_layout.reset();
}

Label* Label::create(const std::string& text, const std::string& fontName, float fontSize) {
    return createAutoreleased<Label>(text, fontName, fontSize);
}

Label* Label::create(const std::string& text, const std::string& fontName, float fontSize,
                     const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    return createAutoreleased<Label>(text, fontName, fontSize, dimensions, hAlignment, vAlignment);
}

bool Label::init(const std::string& text, const std::string& fontName, float fontSize) {
    return init(text, fontName, fontSize, Size(), TextHAlignment::Left, TextVAlignment::Top);
}

bool Label::init(const std::string& text, const std::string& fontName, float fontSize,
                 const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    m_text = text;
    m_fontName = fontName;
    m_fontSize = fontSize;
    m_dimensions = dimensions;
    m_hAlignment = hAlignment;
    m_vAlignment = vAlignment;
    // Must be set before refresh(), which does nothing until then; a setter called earlier only
    // stores its value.
    m_ready = true;
    refresh();
    return true;
}

void Label::setString(const std::string& text) {
    if (text == m_text) return;
    m_text = text;
    refresh();
}

void Label::setFontName(const std::string& fontName) {
    if (fontName == m_fontName) return;
    m_fontName = fontName;
    refresh();
}

void Label::setFontSize(float fontSize) {
    if (fontSize == m_fontSize) return;
    m_fontSize = fontSize;
    refresh();
}

void Label::setDimensions(const Size& dimensions) {
    if (dimensions == m_dimensions) return;
    m_dimensions = dimensions;
    refresh();
}

void Label::setHorizontalAlignment(TextHAlignment alignment) {
    if (alignment == m_hAlignment) return;
    m_hAlignment = alignment;
    refresh();
}

void Label::setVerticalAlignment(TextVAlignment alignment) {
    if (alignment == m_vAlignment) return;
    m_vAlignment = alignment;
    refresh();
}

void Label::refresh() {
    if (!m_ready) return;
    dropTexture();
    m_lines.clear();
    const bool fixedWidth = m_dimensions.width > 0;
    // A height counts only along with a width: with width 0 and height 40 the label still sizes
    // itself to its text.
    const bool fixedHeight = fixedWidth && m_dimensions.height > 0;
    // fontFor() and cjkFallback() give null for sizes below 1, so a font size of 0.3 becomes 1 and
    // 17.5 becomes 18.
    const int pixelSize = std::max(1, int(std::lround(m_fontSize)));

    TTF_Font* primary = text::fontFor(m_fontName, pixelSize);
    TTF_Font* fallback = text::cjkFallback(pixelSize);
    if (!primary) primary = fallback;
    m_fontMissing = primary == nullptr;
    if (m_fontMissing) {
        // Roughly the size the text would take, so layouts around it still work.
        const float lineHeight = float(pixelSize) * 1.2f;
        // Counts code points, not bytes, and ignores line breaks: four characters at 20 pixels
        // give 48 by 24.
        const float width = float(text::decodeUtf8(m_text).size()) * float(pixelSize) * 0.6f;
        m_lines = {m_text};
        setContentSize(Size(fixedWidth ? m_dimensions.width : width,
                            fixedHeight ? m_dimensions.height : lineHeight));
        return;
    }

    // When the fallback already stands in as primary it is not passed a second time. The wrap
    // width is rounded down and the canvas below rounded up: 100.5 wraps at 100 on a canvas of
    // 101.
    text::Layout layout =
        text::layoutText(m_text, primary, fallback == primary ? nullptr : fallback,
                         fixedWidth ? int(std::floor(m_dimensions.width)) : 0);
    for (const text::Line& line : layout.lines)
        m_lines.push_back(line.utf8);
    // The layout of an empty text still holds one empty line, hence the clearing. With no layout
    // stored, getTexture() returns null and nothing is drawn.
    if (m_text.empty()) {
        m_lines.clear();
        setContentSize(
            Size(fixedWidth ? m_dimensions.width : 0, fixedHeight ? m_dimensions.height : 0));
        return;
    }
    const int canvasWidth = fixedWidth ? int(std::ceil(m_dimensions.width)) : layout.width;
    const int canvasHeight = fixedHeight ? int(std::ceil(m_dimensions.height)) : layout.height();
    setContentSize(Size(fixedWidth ? m_dimensions.width : float(canvasWidth),
                        fixedHeight ? m_dimensions.height : float(canvasHeight)));
    if (canvasWidth <= 0 || canvasHeight <= 0) return;
    m_canvasWidth = canvasWidth;
    m_canvasHeight = canvasHeight;
    m_layout = std::make_unique<text::Layout>(std::move(layout));
}

Texture* Label::getTexture() const {
    if (!m_layout) return m_texture;
    // The layout is dropped even if no texture came out, so a failure is not retried on every
    // frame, only after the next refresh().
    m_texture = Texture::createWithImage(
        text::renderLayout(*m_layout, m_canvasWidth, m_canvasHeight, m_hAlignment, m_vAlignment),
        std::string("label:").append(m_text, 0, 32));
    if (m_texture) m_texture->retain();
    m_layout.reset();
    return m_texture;
}

void Label::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    const Size& content = getContentSize();
    if (m_fontMissing) {
        if (!m_text.empty())
            renderer.fillRect(Rect(Vec2(), content), nodeToWorld, {255, 0, 255, 160});
        return;
    }
    Texture* texture = getTexture();
    if (!texture) return;
    const float w = float(texture->getPixelsWide()), h = float(texture->getPixelsHigh());
    TextureQuad quad;
    quad.source = Rect(0, 0, w, h);
    // The canvas's top row at the top of the content box.
    quad.dest = Rect(0, content.height - h, w, h);
    // The glyphs are rendered white, so the colour is applied here and changing it needs no new
    // layout or texture.
    quad.color = getColor();
    quad.opacity = getOpacity();
    quad.flipX = isFlipX();
    quad.flipY = isFlipY();
    renderer.drawQuad(*texture, quad, nodeToWorld);
}

}  // namespace engine
