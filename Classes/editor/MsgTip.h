#pragma once
// MsgTip: a self-drawn modal message box with one or two text buttons, for development
// screens that want no pictures. It puts a MakeBlack dimming layer and itself into the
// running scene (which owns both), centred on the window; while it stands it claims every
// touch at priority -129, swallowing it, and hands it on to its visible buttons. A click
// records the button's caption in the result, runs the call-back with the box and removes
// the box; leaving the stage takes the dimming layer along. Touches arrive in the
// Director's input step.

#include <string>

#include "engine/InstantActions.h"
#include "engine/ModalLayer.h"
#include "engine/Ref.h"

class MakeBlack;
class SelfDefBtn;

class MsgTip : public engine::ModalLayer {
public:
    static constexpr float kWidth = 500;
    static constexpr float kHeight = 300;
    // Button tags: the wide single button, then the pair.
    static constexpr int kOneBtnTag = 0;
    static constexpr int kSureBtnTag = 1;
    static constexpr int kCancelBtnTag = 2;

    // `btnNum` 2 shows the pair, any other count the wide button (logged unless 1); empty
    // captions become "确定" and "取消". Null (logged) when no scene runs.
    static MsgTip* create(const std::string& msg, int btnNum, const std::string& firstText,
                          const std::string& secondText);
    bool init(const std::string& msg, int btnNum, const std::string& firstText,
              const std::string& secondText);
    using engine::ModalLayer::init;

    // Run with the box when a button closes it; retained until the box leaves the stage.
    void setCallbackFun(engine::CallFuncN* callback);
    void setMsg(const std::string& msg);
    void setBtn(int btnNum, const std::string& firstText, const std::string& secondText);
    void onBtnClick(engine::Node* button);
    void onExit() override;

    // The caption of the button that closed the box; empty until then.
    const std::string& getResult() const { return m_result; }
    const std::string& getMsg() const { return m_msg; }
    int getBtnNum() const { return m_btnNum; }
    SelfDefBtn* getBtn(int tag) const;
    MakeBlack* getMakeBlack() const { return m_makeBlack.get(); }

private:
    SelfDefBtn* makeBtn(const std::string& text, float width, float centreX, int tag);

    std::string m_msg;
    int m_btnNum = 1;
    SelfDefBtn* m_btns[3] = {nullptr, nullptr, nullptr};
    std::string m_result;
    engine::RefPtr<engine::CallFuncN> m_callback;
    engine::RefPtr<MakeBlack> m_makeBlack;
};
