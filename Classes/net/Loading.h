#pragma once
// The loading overlay that covers the running scene while a server request is in flight:
// a turning "Loading/LoadFlash.png" at the centre of the window over a MakeBlack dimming
// layer, claiming every touch at the modal priority (engine::ModalLayer) so that nothing
// beneath reacts. Http::send
// makes one per request and Http::recive removes one per reply (the first child tagged
// 10001), so the screen stays covered until the last reply. Made by create(), which adds
// it and its dimming layer to the running scene (the scene owns both); leaving the stage
// (removal, or the scene being replaced) takes the touch handler and the dimming layer
// away too. Its touches arrive in the Director's input step, its turn in the action step.

#include "engine/ModalLayer.h"
#include "engine/Ref.h"
#include "frame/Tags.h"

class MakeBlack;

class Loading : public engine::ModalLayer {
public:
    static constexpr int kTag = NodeTag::kLoading;
    static constexpr int kTouchPriority = kModalTouchPriority;
    static constexpr const char* kPicture = "Loading/LoadFlash.png";
    static constexpr float kTurnDegreesPerSecond = -360.0f;

    // A new overlay on the running scene; null (logged) when no scene runs.
    static Loading* create();
    bool init() override;

    // The overlay has no controls of its own: every touch is claimed and swallowed.
    void onExit() override;

    MakeBlack* getMakeBlack() const { return m_makeBlack.get(); }

private:
    engine::RefPtr<MakeBlack> m_makeBlack;
};
