#pragma once
// The game's one modal dialog: a picture with a scrollable text and one or two buttons,
// popping up (scale 0 -> 1 in 0.3 s) over the running scene on a MakeBlack dimming layer.
// While shown it claims every touch just before the modal priority (engine::ModalLayer),
// swallowing it, and hands it on to its own buttons and text view, in that order; a touch's end
// goes to the first of them that claimed it. A click hides the box, records the button's tag in
// m_result (0 single, 1 confirm, 2 cancel), calls the callback with the box and removes the box. At
// most one box stands in the running scene (NodeTag::kMsgBox, 10000).
//
// Made by create(); it adds itself to the running scene at z-order 1000 unless the caller
// adds it. Owned by its parent; its touches arrive in the Director's input step. A screen
// that asks the player something uses ask(), which also keeps the asker alive while the
// box stands:
//
//   MsgBox::ask(MsgBox::withText("确定退出游戏吗？", 2), this, &ChooseLayer::whetherQuiteGame);

#include <functional>
#include <string>

#include "engine/ModalLayer.h"
#include "engine/Ref.h"
#include "frame/MsgBoxObj.h"
#include "frame/Tags.h"

namespace engine {
class CallFuncN;
class ControlButton;
class ScrollView;
}  // namespace engine
class MakeBlack;

class MsgBox : public engine::ModalLayer {
public:
    static constexpr int kTag = NodeTag::kMsgBox;
    static constexpr int kZOrder = 1000;
    // One step before the other modal panels: the box stands over all of them (z-order
    // 1000), so a panel that opens after it (a level end panel when the run ends under the
    // back key's question) must not take the taps meant for it.
    static constexpr int kTouchPriority = kModalTouchPriority - 1;
    static constexpr float kPopUpSeconds = 0.3f;
    // Tags of the buttons, reported in m_result.
    static constexpr int kOneBtnTag = 0;
    static constexpr int kSureBtnTag = 1;
    static constexpr int kCancelBtnTag = 2;

    // Null, showing nothing, when the running scene already holds a box (tag 10000), or
    // when the box must add itself and no scene runs.
    static MsgBox* create(const MsgBoxObj& obj, bool addedByCaller);
    bool init(bool addedByCaller);
    using engine::ModalLayer::init;
    ~MsgBox() override;

    // Asks the player: a box of `obj` over the running scene whose click calls
    // (owner->*answer)(box); the owner is retained while the box stands. Null, showing
    // nothing, when create() refuses (a box already stands, or no scene runs).
    template <typename Owner>
    static MsgBox* ask(const MsgBoxObj& obj, Owner* owner, void (Owner::*answer)(engine::Node*)) {
        engine::RefPtr<Owner> keep(owner);
        return ask(obj, [keep, answer](engine::Node* box) { (keep.get()->*answer)(box); });
    }
    // The same with any callable, which receives the box.
    static MsgBox* ask(const MsgBoxObj& obj, std::function<void(engine::Node*)> answer);
    // The standard look with `msg` and `btnNum` buttons (1: the single one; 2: confirm and
    // cancel).
    static MsgBoxObj withText(const std::string& msg, int btnNum);
    // A box stands in the running scene (tag 10000), so create() would refuse another.
    static bool isShown();

    // The close callback, called with the box as its node; retained while the box lives.
    void setCallbackFun(engine::CallFuncN* callback);
    // Touch-up-inside of the three buttons.
    void onBtnClick(engine::Node* button);

    void onExit() override;

    // The tag of the button that closed the box; -1 until then.
    int m_result = -1;

    engine::ControlButton* getOneBtn() const { return m_oneBtn; }
    engine::ControlButton* getSureBtn() const { return m_sureBtn; }
    engine::ControlButton* getCancelBtn() const { return m_cancelBtn; }
    engine::ScrollView* getTextView() const { return m_textView; }
    MakeBlack* getMakeBlack() const { return m_makeBlack.get(); }

private:
    void setMsg(const std::string& msg);
    void setBtn(int btnNum);
    engine::ControlButton* makeButton(const std::string& normalPath, const std::string& pressPath,
                                      const engine::Vec2& position, int tag);

    MsgBoxObj m_obj;
    engine::RefPtr<MakeBlack> m_makeBlack;
    engine::ControlButton* m_oneBtn = nullptr;
    engine::ControlButton* m_sureBtn = nullptr;
    engine::ControlButton* m_cancelBtn = nullptr;
    engine::ScrollView* m_textView = nullptr;
    engine::RefPtr<engine::CallFuncN> m_callback;
};
