/*
 * A node that holds one shared texture and expects its children to be sprites of that texture.
 * Both factories end in init, which takes a reference that the destructor gives back. Adding a
 * child only checks and logs a mismatch; the child is passed on to Node either way.
 */
#include "engine/SpriteBatchNode.h"

#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "engine/TextureCache.h"

namespace engine {

SpriteBatchNode::SpriteBatchNode() = default;

SpriteBatchNode::~SpriteBatchNode() {
    if (m_texture) m_texture->release();
}

SpriteBatchNode* SpriteBatchNode::create(const std::string& filename, std::size_t capacity) {
    return createWithTexture(TextureCache::getInstance().addImage(filename), capacity);
}

SpriteBatchNode* SpriteBatchNode::createWithTexture(Texture* texture, std::size_t capacity) {
    return createAutoreleased<SpriteBatchNode>(texture, capacity);
}

bool SpriteBatchNode::init(Texture* texture, std::size_t capacity) {
    (void)capacity;  // children live in the node's own vector; nothing to reserve
    // The retain comes only after both checks pass, so m_texture is set only when a reference is
    // held, which is what the destructor tests.
    if (!texture || !Node::init()) return false;
    texture->retain();
    m_texture = texture;
    return true;
}

std::string SpriteBatchNode::getPictureName() const {
    return m_texture ? m_texture->getName() : std::string();
}

void SpriteBatchNode::checkChild(Node* child) const {
    auto* sprite = dynamic_cast<Sprite*>(child);
    if (!sprite || sprite->getTexture() != m_texture)
        log("SpriteBatchNode: a child of the batch of \"%s\" is not a sprite of its texture",
            getPictureName().c_str());
}

void SpriteBatchNode::addChild(Node* child, int zOrder, int tag) {
    if (child) checkChild(child);
    Node::addChild(child, zOrder, tag);
}

}  // namespace engine
