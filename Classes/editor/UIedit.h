#pragma once
// UIedit: the layout editor, a development screen for composing a screen by hand. A
// column of self-drawn buttons on the right opens the element panels: pick a background
// picture, then add sprites, labels, edit boxes and buttons onto it; the arrow buttons
// nudge the newest element by one design unit and a finger (the mouse on the desktop)
// drags it. "save" takes a screenshot ("androidpass.png") and writes the layout text of
// every element ("uilayout.txt") into the writable directory; "load" reads that file back
// onto the background, so a saved layout can be edited again.
//
// It works in a 1500 x 1500 design space, which it sets for the whole window. Entered
// through UIedit::scene(); no screen of the game opens it. The scene owns the editor, the
// editor owns its buttons and backgrounds, each background its elements. The editor takes
// touches at priority -129 without swallowing them (its own buttons still hear them);
// panels open over it take every touch while they stand. Touches and buttons act in the
// Director's input step.

#include <string>

#include "engine/Layer.h"

namespace engine {
class Scene;
}
class ExSprite;

class UIedit : public engine::Layer {
public:
    static constexpr float kDesignSize = 1500;
    static constexpr int kItemTagBase = 1000;  // element k has the tag 1000 + k
    static constexpr const char* kScreenshotFile = "androidpass.png";
    static constexpr const char* kLayoutFile = "uilayout.txt";
    static constexpr float kNoticeSeconds = 3;

    // Tags of the editor's buttons.
    enum BtnTag {
        kCreateBg = 0,
        kCreateSprite = 1,
        kCreateLabel = 2,
        kCreateEdit = 3,
        kCreateBtn = 4,
        kSave = 5,
        kUp = 6,
        kDown = 7,
        kLeft = 8,
        kRight = 9,
        kLoad = 10,
    };

    static engine::Scene* scene();
    static UIedit* create();
    bool init() override;

    // The 1500 x 1500 design space and the touch handler.
    virtual void UiManager();
    // The editor's buttons.
    virtual void ShowUI();

    // An editor button was released inside (by its tag).
    void onBtnClick(engine::Node* button);
    // An accepted background panel: its picture becomes the background (top-left corner at
    // the editor's); an earlier background stays where it is.
    void ShowUiBg(engine::Node* panel);
    // An accepted element panel: the element counter advances, and with a background the
    // element is made at (100, 100) with the next tag.
    void ShowCurControlitem(engine::Node* panel);
    // Screenshot, layout text, layout file; returns the layout text.
    std::string saveDataToXml();
    // Reads the layout file onto the background, its elements after those already there
    // (each takes the next tag); false (with a notice and the reason in *error) when there
    // is no background or the file is refused. Nothing changes then.
    bool loadLayout(std::string* error = nullptr);

    // The layout text of the current background's elements.
    std::string getLayoutText() const;
    // The writable directory + kLayoutFile.
    static std::string layoutFilePath();

    ExSprite* getUiBg() const { return m_uiBg; }
    int getItemCount() const { return m_itemCount; }
    // The background's child tagged 1000 + m_itemCount; null when there is none.
    engine::Node* getNewestItem() const;

    bool onTouchBegan(engine::Touch* touch) override;
    void onTouchMoved(engine::Touch* touch) override;

private:
    void openPanel(int btnTag);
    void moveNewest(float dx, float dy);
    void showNotice(const std::string& text);
    bool refuseLoad(const std::string& reason, std::string* error);

    ExSprite* m_uiBg = nullptr;  // a child; null until a background is made
    int m_itemCount = 0;         // elements asked for so far
};
