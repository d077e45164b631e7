/*
 * Draws text from a fixed grid of character cells in one texture, one cell per byte of the string.
 * init stores the grid and takes a reference to the texture, layout sets the size and logs a
 * character outside the grid, and draw emits a quad for each character that has a cell. Both ask
 * cellFor, so they agree on what is left blank. init must have run before setString, since layout
 * uses the texture without a check.
 */
#include "engine/LabelAtlas.h"

#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Texture.h"
#include "engine/TextureCache.h"

namespace engine {

LabelAtlas::LabelAtlas() = default;

LabelAtlas::~LabelAtlas() {
    if (m_texture) m_texture->release();
}

LabelAtlas* LabelAtlas::create(const std::string& text, const std::string& charMapFile,
                               int itemWidth, int itemHeight, int startCharMap) {
    return createAutoreleased<LabelAtlas>(text, charMapFile, itemWidth, itemHeight, startCharMap);
}

bool LabelAtlas::init(const std::string& text, const std::string& charMapFile, int itemWidth,
                      int itemHeight, int startCharMap) {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    if (itemWidth <= 0 || itemHeight <= 0)
        log("LabelAtlas: \"%s\" has cells of %dx%d; nothing can be shown", charMapFile.c_str(),
            itemWidth, itemHeight);
    m_charMapFile = charMapFile;
    // Clamped so that a negative cell size cannot give a negative content size. The label is still
    // created; cellFor and draw stop on a zero size.
    m_itemWidth = std::max(0, itemWidth);
    m_itemHeight = std::max(0, itemHeight);
    m_startChar = startCharMap;
    m_texture = TextureCache::getInstance().addImage(charMapFile);
    m_texture->retain();
    m_text = text;
    layout();
    return true;
}

void LabelAtlas::setString(const std::string& text) {
    if (text == m_text) return;
    m_text = text;
    layout();
}

void LabelAtlas::layout() {
    setContentSize(Size(float(m_itemWidth) * float(m_text.size()), float(m_itemHeight)));
    if (m_texture->isPlaceholder()) return;
    for (char c : m_text) {
        Rect cell;
        // The flag belongs to the label and setString does not reset it, so one label logs at most
        // one missing character.
        if (!cellFor(static_cast<unsigned char>(c), &cell) && !m_loggedOutside) {
            m_loggedOutside = true;
            log("LabelAtlas: \"%s\" has no cell for the character 0x%02x of \"%s\"; left blank",
                m_charMapFile.c_str(), unsigned(static_cast<unsigned char>(c)), m_text.c_str());
        }
    }
}

bool LabelAtlas::cellFor(unsigned char character, Rect* cell) const {
    if (m_itemWidth <= 0 || m_itemHeight <= 0) return false;
    const int index = int(character) - m_startChar;
    // Only whole cells count. A 160-wide texture with 32x40 cells has 5 per row, so index 7 lies
    // in row 1, column 2, at (64, 40), and needs a texture at least 80 high.
    const int perRow = m_texture->getPixelsWide() / m_itemWidth;
    if (index < 0 || perRow <= 0) return false;
    const int row = index / perRow, col = index % perRow;
    if ((row + 1) * m_itemHeight > m_texture->getPixelsHigh()) return false;
    *cell = Rect(float(col * m_itemWidth), float(row * m_itemHeight), float(m_itemWidth),
                 float(m_itemHeight));
    return true;
}

void LabelAtlas::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    if (m_text.empty() || m_itemWidth <= 0 || m_itemHeight <= 0) return;
    TextureQuad quad;
    quad.color = getColor();
    quad.opacity = getOpacity();
    if (m_texture->isPlaceholder()) {
        // The checker over the whole label, so a missing atlas is plain to see.
        quad.source = Rect(Vec2(), m_texture->getContentSize());
        quad.dest = Rect(Vec2(), getContentSize());
        renderer.drawQuad(*m_texture, quad, nodeToWorld);
        return;
    }
    for (std::size_t i = 0; i < m_text.size(); ++i) {
        if (!cellFor(static_cast<unsigned char>(m_text[i]), &quad.source)) continue;
        // The position comes from the byte index, so a skipped character leaves a gap one cell
        // wide.
        quad.dest = Rect(float(i) * float(m_itemWidth), 0, float(m_itemWidth), float(m_itemHeight));
        renderer.drawQuad(*m_texture, quad, nodeToWorld);
    }
}

}  // namespace engine
