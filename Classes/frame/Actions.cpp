#include "frame/Actions.h"

#include "engine/Animation.h"
#include "engine/InstantActions.h"
#include "engine/IntervalActions.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "frame/MyLog.h"

namespace {

// The pattern with its first %d replaced by the frame number. Done by hand rather than by
// printf so that a pattern holding other % sequences cannot read arguments it was not
// given; for the game's patterns ("Pig/Ordinary1_%d.png") the result is the same.
std::string framePath(const std::string& format, int frame) {
    std::size_t at = format.find("%d");
    if (at == std::string::npos) return format;
    // Built in place: an animation names every one of its frames.
    const std::string number = std::to_string(frame);
    std::string path;
    path.reserve(format.size() + number.size());
    path.append(format, 0, at).append(number).append(format, at + 2);
    return path;
}

}  // namespace

engine::ActionInterval* Actions::FrameAnimation(const std::string& format, int n, float delay,
                                                bool removeSelf) {
    MyLog("in Actions::FrameAnimation");
    if (n < 1) {
        engine::log("Actions::FrameAnimation(%s): %d frames, nothing to show", format.c_str(), n);
        return nullptr;
    }
    engine::Animation* animation = engine::Animation::create();
    animation->setDelayPerUnit(delay);
    engine::Size firstSize;
    for (int i = 1; i <= n; ++i) {
        std::string path = framePath(format, i);
        // Every frame shows its whole picture, cut to the size of the first one.
        engine::SpriteFrame* frame =
            i == 1 ? engine::SpriteFrame::create(path)
                   : engine::SpriteFrame::create(path, {0, 0, firstSize.width, firstSize.height});
        if (!frame) continue;
        if (i == 1) firstSize = frame->getOriginalSize();
        animation->addSpriteFrame(frame);
    }
    engine::ActionInterval* animate = engine::Animate::create(animation);
    MyLog("in Actions::FrameAnimation end");
    if (!removeSelf) return animate;
    return engine::Sequence::create(animate, engine::RemoveSelf::create());
}

engine::ActionInterval* Actions::RotationAndRemoveself(float duration, float angle, bool remove) {
    engine::RotateBy* rotate = engine::RotateBy::create(duration, angle);
    if (!remove) return rotate;
    return engine::Sequence::create(rotate, engine::RemoveSelf::create());
}

engine::ActionInterval* Actions::BigAndSmall(float duration, float factor) {
    engine::ActionInterval* back = nullptr;
    if (factor != 0) {
        back = engine::ScaleBy::create(duration, 1 / factor);
    } else {
        // A node scaled to nothing has no size left to scale back from.
        engine::log("Actions::BigAndSmall: factor 0 cannot scale back");
        back = engine::DelayTime::create(duration);
    }
    return engine::Sequence::create(engine::ScaleBy::create(duration, factor), back);
}

engine::ActionInterval* Actions::ShakeAction(float duration, float angle, int times) {
    engine::Sequence* shake = engine::Sequence::create(
        engine::RotateBy::create(duration, angle), engine::RotateBy::create(duration, -angle),
        engine::RotateBy::create(duration, -angle), engine::RotateBy::create(duration, angle));
    return engine::Repeat::create(shake, times > 0 ? static_cast<unsigned>(times) : 1u);
}

engine::ActionInterval* Actions::UpAndDown(float duration, float dy) {
    return engine::Sequence::create(engine::MoveBy::create(duration, {0, dy}),
                                    engine::MoveBy::create(duration, {0, -dy}));
}

engine::ActionInterval* Actions::moveByDown(float duration, float dy) {
    return engine::Sequence::create(engine::MoveBy::create(duration, {0, dy}),
                                    engine::RemoveSelf::create());
}
