#pragma once
// Label: a line or block of text drawn with a TrueType font. The font is found through
// fontconfig by family name ("Arial") at a size in design units; characters the family
// cannot show (most of the game's text is Chinese) fall back to a CJK font. Free size: the
// label is as large as its text. Fixed width (dimensions.width > 0): the text wraps at
// that width (between words, and between any two CJK characters; a word wider than the
// line is cut between characters), lines aligned left, centred or right; the height is
// the text's unless dimensions.height fixes it (the text then aligned top, centre or
// bottom inside). "\n" always breaks a line.
//
// The text is laid out (lines and content size, from the fonts' metrics) when it or the
// font changes; it is rasterised (white, tinted by the node colour when drawn) the first
// time it is drawn or its texture is asked for after that, not every frame and not for
// labels that are never shown: a first-time Chinese glyph costs about 0.1 ms.
// With no usable font the label shows a placeholder box of its would-be size and logs once.
// Made by create(...), owned by its parent; drawn in the Director's draw step.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/Node.h"

namespace engine {

class Texture;
namespace text {
struct Layout;
}

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };

class Label : public Node {
public:
    // Free size.
    static Label* create(const std::string& text, const std::string& fontName, float fontSize);
    // Fixed width (and height when dimensions.height > 0); zero dimensions: free size.
    static Label* create(const std::string& text, const std::string& fontName, float fontSize,
                         const Size& dimensions, TextHAlignment hAlignment,
                         TextVAlignment vAlignment = TextVAlignment::Top);
    using Node::init;
    bool init(const std::string& text, const std::string& fontName, float fontSize);
    bool init(const std::string& text, const std::string& fontName, float fontSize,
              const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment);
    Label();
    ~Label() override;

    // UTF-8 text.
    const std::string& getString() const { return m_text; }
    void setString(const std::string& text);
    std::string getDisplayText() const override { return m_text; }

    const std::string& getFontName() const { return m_fontName; }
    void setFontName(const std::string& fontName);
    // Design units (pixel height of the font).
    float getFontSize() const { return m_fontSize; }
    void setFontSize(float fontSize);
    const Size& getDimensions() const { return m_dimensions; }
    void setDimensions(const Size& dimensions);
    TextHAlignment getHorizontalAlignment() const { return m_hAlignment; }
    void setHorizontalAlignment(TextHAlignment alignment);
    TextVAlignment getVerticalAlignment() const { return m_vAlignment; }
    void setVerticalAlignment(TextVAlignment alignment);

    // The lines after wrapping (UTF-8), in order.
    const std::vector<std::string>& getLines() const { return m_lines; }
    // True when no font could be opened: a placeholder is drawn instead of glyphs.
    bool isFontMissing() const { return m_fontMissing; }
    // The rasterised text (null for empty text or a missing font), rasterised on first ask.
    Texture* getTexture() const;

    // Free-size labels take the size of their text. A content size set from outside moves
    // the box the text hangs in (from its top edge) but does not re-wrap: use
    // setDimensions for that.
    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

private:
    void refresh();
    void dropTexture() const;

    std::string m_text;
    std::string m_fontName;
    float m_fontSize = 0;
    Size m_dimensions;
    TextHAlignment m_hAlignment = TextHAlignment::Left;
    TextVAlignment m_vAlignment = TextVAlignment::Top;
    std::vector<std::string> m_lines;
    // The laid-out text until it is rasterised (null: nothing to rasterise), and the
    // canvas it goes on.
    mutable std::unique_ptr<text::Layout> m_layout;
    int m_canvasWidth = 0;
    int m_canvasHeight = 0;
    mutable Texture* m_texture = nullptr;  // retained
    bool m_fontMissing = false;
    bool m_ready = false;  // false while init() sets several properties
};

}  // namespace engine
