#pragma once
// SpriteBatchNode: a parent for many sprites that show the same texture (a sheet), drawn
// as its children in order. SDL's renderer has no batching of its own to feed, so this is
// a plain parent that keeps the texture and says so when a child shows another one (the
// child is still drawn). Made by create(...), owned by its parent.

#include <cstddef>
#include <string>

#include "engine/Node.h"

namespace engine {

class Texture;

class SpriteBatchNode : public Node {
public:
    static constexpr std::size_t kDefaultCapacity = 29;

    static SpriteBatchNode* create(const std::string& filename,
                                   std::size_t capacity = kDefaultCapacity);
    static SpriteBatchNode* createWithTexture(Texture* texture,
                                              std::size_t capacity = kDefaultCapacity);
    bool init(Texture* texture, std::size_t capacity);
    using Node::init;
    SpriteBatchNode();
    ~SpriteBatchNode() override;

    Texture* getTexture() const { return m_texture; }
    std::string getPictureName() const override;

    // Children should be Sprites of this node's texture; others are logged and kept.
    // (The shorter addChild forms end here.)
    using Node::addChild;
    void addChild(Node* child, int zOrder, int tag) override;

private:
    void checkChild(Node* child) const;

    Texture* m_texture = nullptr;  // retained
};

}  // namespace engine
