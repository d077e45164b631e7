#pragma once
// ModalLayer: the base of a modal panel (message box, loading overlay, the panels that end
// or interrupt a run, editor dialogs). While it is in the running scene it claims every
// touch at kModalTouchPriority, swallowing it, so nothing beneath reacts; it offers each
// touch to its own controls (added with addModalPart), in the order they were added, by
// calling their public handlers as the dispatcher would have: a part that claims the touch
// in `began` receives its moves and its end or cancel (a panel may choose that the end goes
// to the first claimer only, see setEndDelivery). Panels of equal priority: the one
// that entered later is served first, so a panel opened over another takes the touches.
//
//   bool MyPanel::init() {
//       if (!ModalLayer::init()) return false;
//       ControlButton* ok = ...; addChild(ok); addModalPart(ok);
//       return true;
//   }
//
// Parts are not owned (they are normally the panel's own children) and must stay alive
// while they are registered. A part's handler may close the panel: the panel and the
// parts that are reference counted are kept alive until the forwarding call returns.

#include <vector>

#include "engine/Layer.h"

namespace engine {

class ModalLayer : public Layer {
public:
    static constexpr int kModalTouchPriority = -129;

    // Layer initialisation, touches on at the modal priority, swallowing.
    bool init() override;

    void addModalPart(TouchDelegate* part);
    void removeModalPart(TouchDelegate* part);
    void clearModalParts();

    // Claim every touch; offer it to the parts.
    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;
    void onExit() override;

protected:
    // Who hears the end of a touch that several parts claimed: all of them (the default),
    // or only the first of them in the order the parts were added. Moves and cancels always
    // reach every claimer.
    enum class EndDelivery { AllClaimers, FirstClaimer };
    void setEndDelivery(EndDelivery delivery) { m_endDelivery = delivery; }

private:
    enum class Phase { Moved, Ended, Cancelled };
    void forward(Phase phase, Touch* touch);
    EndDelivery m_endDelivery = EndDelivery::AllClaimers;

    std::vector<TouchDelegate*> m_parts;
    std::vector<TouchDelegate*> m_claimed;  // parts that claimed the current touch
};

}  // namespace engine
