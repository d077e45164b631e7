#pragma once
// SpriteLayer: the layout editor's element panel, a small modal form centred on the
// window that asks for an element's data (here a sprite's, or the background's: a path
// and a name). "OK" with every input filled tags the panel with its element type, runs
// the call-back with the panel and removes it; "OK" with an empty input leaves it open;
// "cancle" removes it. LabelLayer, EditLayer and BtnLayer derive from it with their own
// inputs.
//
// Made by create(), which adds the panel to the running scene (the scene owns it). While
// it stands it claims every touch at priority -129, swallowing it, and hands touches on
// to its input boxes and buttons, so the editor below stays still; touches arrive in the
// Director's input step.

#include <string>
#include <vector>

#include "engine/InstantActions.h"
#include "engine/ModalLayer.h"
#include "engine/Ref.h"

namespace engine {
class EditBox;
}  // namespace engine

class SpriteLayer : public engine::ModalLayer {
public:
    static constexpr float kSize = 500;  // width and height, design units
    static constexpr int kOkTag = 0;
    static constexpr int kCancelTag = 1;

    // Null (logged) when no scene runs.
    static SpriteLayer* create();
    SpriteLayer();
    bool init() override;

    virtual void ShowUI();
    virtual void ShowBg();
    virtual void ShowTitle();
    virtual void ShowEdit();
    virtual void ShowBtn();
    // Run with the panel on an accepted "OK"; retained until the panel leaves the stage.
    virtual void setCallbackFun(engine::CallFuncN* callback);
    virtual void UiManager();
    virtual std::string getResPath1() { return m_resPath1; }
    virtual std::string getResPath2() { return m_resPath2; }
    virtual std::string getControlitemName() { return m_controlitemName; }

    // The panel's buttons ("OK" tag 0, "cancle" tag 1).
    void onBtnClick(engine::Node* button);
    void onExit() override;

    const std::string& getTypeName() const { return m_typeName; }
    int getTypeNumber() const { return m_typeNumber; }
    // The input box of a row (0 at the top); null past the last.
    engine::EditBox* getInput(std::size_t row) const;
    std::size_t getInputCount() const { return m_inputs.size(); }

protected:
    SpriteLayer(std::string typeName, int typeNumber);
    // Adds the next input row under the previous one; its text goes to *field on "OK".
    void addInput(const std::string& placeHolder, std::string* field);

    std::string m_resPath1;
    std::string m_resPath2;
    std::string m_controlitemName;

private:
    struct Input {
        engine::EditBox* box;
        std::string* field;
    };

    std::string m_typeName;
    int m_typeNumber;
    std::vector<Input> m_inputs;
    engine::RefPtr<engine::CallFuncN> m_callback;
};
