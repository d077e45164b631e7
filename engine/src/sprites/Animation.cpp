/*
 * Holds a list of sprite frames with their timing and plays it on a sprite as an interval action.
 * Animation owns a reference to each frame; Animate owns one to the Animation and maps the run's
 * progress from 0 to 1 to a frame index. startWithTarget() must precede update(), since it finds
 * the sprite and resets what was shown.
 */
#include "engine/Animation.h"

#include <algorithm>
#include <cmath>

#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"

namespace engine {

// ---- Animation ------------------------------------------------------------------------

Animation::Animation() = default;

Animation::~Animation() {
    for (SpriteFrame* frame : m_frames)
        frame->release();
}

Animation* Animation::create() {
    return createAutoreleased<Animation>();
}

Animation* Animation::create(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                             unsigned loops) {
    return createAutoreleased<Animation>(frames, delayPerUnit, loops);
}

bool Animation::init(const std::vector<SpriteFrame*>& frames, float delayPerUnit, unsigned loops) {
    for (SpriteFrame* frame : frames)
        addSpriteFrame(frame);
    m_delay = delayPerUnit;
    setLoops(loops);
    return true;
}

void Animation::addSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    frame->retain();
    m_frames.push_back(frame);
}

void Animation::addSpriteFrameWithFileName(const std::string& filename) {
    addSpriteFrame(SpriteFrame::create(filename));
}

void Animation::addSpriteFrameWithTexture(Texture* texture, const Rect& rect) {
    addSpriteFrame(SpriteFrame::createWithTexture(texture, rect));
}

// Six frames of 0.1 s in 2 loops last 1.2 s; a negative delay counts as zero.
float Animation::getDuration() const {
    return float(m_frames.size()) * std::max(0.0f, m_delay) * float(m_loops);
}

// ---- Animate --------------------------------------------------------------------------

Animate::Animate() = default;

Animate::~Animate() {
    if (m_originalFrame) m_originalFrame->release();
    if (m_animation) m_animation->release();
}

Animate* Animate::create(Animation* animation) {
    return createAutoreleased<Animate>(animation);
}

bool Animate::init(Animation* animation) {
    // The duration is read once here, so later changes to the animation's delay, loops or frames
    // do not alter the length of this action.
    if (!animation || !initWithDuration(animation->getDuration())) return false;
    animation->retain();
    m_animation = animation;
    return true;
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // No frame has index -1, so the first update() of a run sets its frame even if the last run
    // ended on the same one.
    m_shown = -1;
    if (m_originalFrame) {
        m_originalFrame->release();
        m_originalFrame = nullptr;
    }
    m_sprite = dynamic_cast<Sprite*>(target);
    if (m_sprite && m_animation->getRestoreOriginalFrame()) {
        m_originalFrame = m_sprite->displayFrame();
        // displayFrame() builds a new frame for this call, so it has to be retained to last until
        // stop().
        if (m_originalFrame) m_originalFrame->retain();
    }
}

void Animate::update(float t) {
    Sprite* sprite = m_target ? m_sprite : nullptr;
    const auto& frames = m_animation->getFrames();
    if (!sprite || frames.empty()) return;
    // With 4 frames and 2 loops count is 8; t = 0.5 gives index 4, which the modulo turns into
    // frame 0 of the second loop.
    const int count = int(frames.size() * m_animation->getLoops());
    // Frame i covers [i, i + 1) / count of the run. The small bias keeps a frame boundary
    // reached exactly (0.1 s after 6 frames of 1/60 s) from rounding to the frame before.
    int index = t >= 1 ? count - 1 : int(std::floor(double(t) * count + 1e-4));
    index = std::clamp(index, 0, count - 1);
    if (index == m_shown) return;
    m_shown = index;
    sprite->setDisplayFrame(frames[std::size_t(index) % frames.size()]);
}

void Animate::stop() {
    if (m_originalFrame) {
        // Restores before the base class's stop() runs, while m_target is still as the run left
        // it.
        if (m_target && m_sprite) m_sprite->setDisplayFrame(m_originalFrame);
        m_originalFrame->release();
        m_originalFrame = nullptr;
    }
    ActionInterval::stop();
}

}  // namespace engine
