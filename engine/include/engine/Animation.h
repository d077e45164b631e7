#pragma once
// Frame animations. Animation is the list of frames and the time each one is shown
// (seconds); Animate is the action that shows them on a Sprite, one after another: frame
// i from i x delay to (i + 1) x delay, the last frame held at the end (duration = frames
// x delay x loops). Both reference counted; Animate retains its Animation, which retains
// its frames. Driven by the ActionManager after the timers of each frame.
//
//   auto* anim = Animation::create();
//   for (int i = 1; i <= 3; ++i) anim->addSpriteFrameWithFileName(path(i));
//   anim->setDelayPerUnit(0.1f);
//   sprite->runAction(RepeatForever::create(Animate::create(anim)));

#include <string>
#include <vector>

#include "engine/IntervalActions.h"
#include "engine/Ref.h"

namespace engine {

class Sprite;
class SpriteFrame;
class Texture;

class Animation : public Ref {
public:
    static Animation* create();
    static Animation* create(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                             unsigned loops = 1);
    bool init(const std::vector<SpriteFrame*>& frames, float delayPerUnit, unsigned loops);
    bool init() { return init({}, 0, 1); }
    Animation();
    ~Animation() override;

    // Appends a frame (retained); null is ignored.
    void addSpriteFrame(SpriteFrame* frame);
    // Appends the whole picture of a file.
    void addSpriteFrameWithFileName(const std::string& filename);
    void addSpriteFrameWithTexture(Texture* texture, const Rect& rect);
    const std::vector<SpriteFrame*>& getFrames() const { return m_frames; }

    // Seconds each frame is shown.
    float getDelayPerUnit() const { return m_delay; }
    void setDelayPerUnit(float seconds) { m_delay = seconds; }
    // Times the frames are played by one Animate (at least 1).
    unsigned getLoops() const { return m_loops; }
    void setLoops(unsigned loops) { m_loops = loops ? loops : 1; }
    // When true, Animate puts the sprite's previous picture back when it stops.
    bool getRestoreOriginalFrame() const { return m_restoreOriginalFrame; }
    void setRestoreOriginalFrame(bool restore) { m_restoreOriginalFrame = restore; }
    // Seconds of one Animate: frames x delay x loops.
    float getDuration() const;

private:
    std::vector<SpriteFrame*> m_frames;  // retained
    float m_delay = 0;
    unsigned m_loops = 1;
    bool m_restoreOriginalFrame = false;
};

class Animate : public ActionInterval {
public:
    static Animate* create(Animation* animation);
    bool init(Animation* animation);
    Animate();
    ~Animate() override;

    Animation* getAnimation() const { return m_animation; }
    // The index of the frame shown last (-1 before the first).
    int getCurrentFrameIndex() const { return m_shown; }

    // A target that is not a Sprite is left alone.
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;

private:
    Animation* m_animation = nullptr;        // retained
    Sprite* m_sprite = nullptr;              // the target, when it is a Sprite
    SpriteFrame* m_originalFrame = nullptr;  // retained while running, when restoring
    int m_shown = -1;
};

}  // namespace engine
