#pragma once
// LabelAtlas: text drawn from a character atlas, a picture of equal cells laid out left to
// right and top to bottom, the first cell showing the character `startCharMap` (digit
// labels: "GameInterface/Nums.png", cells 20 x 27, first character '/'). Cells are in
// texture pixels; the content size is (characters x cell width, cell height). A character
// outside the atlas leaves its cell blank (logged once per label). Made by create(...),
// owned by its parent.

#include <string>

#include "engine/Node.h"

namespace engine {

class Texture;

class LabelAtlas : public Node {
public:
    static LabelAtlas* create(const std::string& text, const std::string& charMapFile,
                              int itemWidth, int itemHeight, int startCharMap);
    using Node::init;
    bool init(const std::string& text, const std::string& charMapFile, int itemWidth,
              int itemHeight, int startCharMap);
    LabelAtlas();
    ~LabelAtlas() override;

    const std::string& getString() const { return m_text; }
    void setString(const std::string& text);
    std::string getDisplayText() const override { return m_text; }
    std::string getPictureName() const override { return m_charMapFile; }

    Texture* getTexture() const { return m_texture; }
    // The atlas cell (texture pixels) of a character; false when the atlas has none.
    bool cellFor(unsigned char character, Rect* cell) const;

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

private:
    void layout();

    std::string m_text;
    std::string m_charMapFile;
    Texture* m_texture = nullptr;  // retained
    int m_itemWidth = 0;
    int m_itemHeight = 0;
    int m_startChar = 0;
    bool m_loggedOutside = false;
};

}  // namespace engine
