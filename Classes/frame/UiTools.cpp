/*
 * Builds the game's labels, buttons and edit boxes from texts and picture names, and formats
 * printf-style text into strings. An empty path given to createButton or createEdit is replaced by
 * the TypesDef default before a picture is loaded. The two kinds of untitled button share one
 * helper and differ only in whether a name means a picture file or a sprite-sheet frame. No state
 * is kept between calls.
 */
#include "frame/UiTools.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <new>

#include "engine/ControlButton.h"
#include "engine/EditBox.h"
#include "engine/Label.h"
#include "engine/Scale9Sprite.h"
#include "frame/MyLog.h"
#include "frame/TypesDef.h"

namespace {

engine::Scale9Sprite* scale9(const std::string& name, bool frame) {
    return frame ? engine::Scale9Sprite::createWithSpriteFrameName(name)
                 : engine::Scale9Sprite::create(name);
}

// The button is made from the normal picture alone, and the highlighted one is attached
// afterwards, so only a missing normal picture makes the result null.
engine::ControlButton* pictureButton(const std::string& normalName, const std::string& pressName,
                                     bool frames) {
    engine::Scale9Sprite* background = scale9(normalName, frames);
    engine::ControlButton* button =
        background ? engine::ControlButton::create(background) : nullptr;
    if (!button) return nullptr;
    button->setBackgroundSpriteForState(scale9(pressName, frames),
                                        engine::Control::State::Highlighted);
    // The background is non-null here, because the button is created only when it was had.
    button->setPreferredSize(background->getOriginalSize());
    button->setZoomOnTouchDown(false);
    return button;
}

}  // namespace

std::string UiTools::StringFormat(const char* format, ...) {
    // Returning before va_start means there is no argument list to close on this path.
    if (!format) return "";
    va_list args;
    va_start(args, format);
    va_list again;
    // The first vsnprintf uses up args, so a second pass over the same arguments needs its own
    // copy, taken beforehand.
    va_copy(again, args);
    // Most texts are short: they are formatted on the stack, the others a second time into a
    // buffer of their own length (allocating kFormatBufferSize bytes for every text made
    // each screen's labels cost a 100 KiB allocation apiece).
    char small[256];
    // The return value is the length the whole text would have without its terminator, even when
    // it was cut to fit, and is negative on a format error.
    const int written = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    std::string text;
    // A text of 255 bytes still fits beside its terminator; one of 256 was cut and takes the
    // second pass.
    if (written >= 0 && static_cast<std::size_t>(written) < sizeof small) {
        text.assign(small, static_cast<std::size_t>(written));
    } else if (written >= 0) {
        // The cap leaves room for the terminator: a text of 200000 bytes gives a length of 102399
        // and a buffer of 102400.
        const std::size_t length =
            std::min(static_cast<std::size_t>(written), kFormatBufferSize - 1);
        // With nothrow a failed allocation yields null instead of an exception, and the text stays
        // empty.
        std::unique_ptr<char[]> buffer(new (std::nothrow) char[length + 1]);
        if (buffer && std::vsnprintf(buffer.get(), length + 1, format, again) >= 0)
            text.assign(buffer.get(), length);
    }
    va_end(again);
    return text;
}

engine::Label* UiTools::createLabel(const std::string& text, const engine::Size& size) {
    MyLog("in UiTools::createLabel");
    engine::Label* label = nullptr;
    // A height of 0 beside the fixed width leaves the wrapped text free to grow downwards.
    if (size.width != 0) {
        label = engine::Label::create(text, TypesDef::getfontName(), TypesDef::getfontSize(),
                                      {size.width, 0}, engine::TextHAlignment::Center);
    } else {
        label = engine::Label::create(text, TypesDef::getfontName(), TypesDef::getfontSize());
    }
    if (label) label->setColor(TypesDef::unpackColor(TypesDef::getfontColor()));
    return label;
}

engine::ControlButton* UiTools::createButton(const std::string& title,
                                             const std::string& normalPath,
                                             const std::string& pressPath) {
    MyLog("in UiTools::createButton");
    std::string normal = normalPath.empty() ? TypesDef::getBtnNormalBgPath() : normalPath;
    std::string press = pressPath.empty() ? TypesDef::getBtnPressBgPath() : pressPath;
    // Reached with an empty path only when the caller and TypesDef both name no pressed picture;
    // the button then looks the same in both states, apart from its title colour.
    if (press.empty()) press = normal;

    engine::Label* label = createLabel(title, {0, 0});
    engine::Scale9Sprite* background = engine::Scale9Sprite::create(normal);
    engine::ControlButton* button = engine::ControlButton::create(label, background);
    if (!button) return nullptr;
    button->setTitleColorForState(TypesDef::getBtnTextColor(), engine::Control::State::Normal);
    button->setBackgroundSpriteForState(engine::Scale9Sprite::create(press),
                                        engine::Control::State::Highlighted);
    button->setTitleColorForState({255, 0, 0}, engine::Control::State::Highlighted);
    button->setPreferredSize(background->getOriginalSize());
    return button;
}

engine::ControlButton* UiTools::createPictureButton(const std::string& normalPath,
                                                    const std::string& pressPath) {
    return pictureButton(normalPath, pressPath, false);
}

engine::ControlButton* UiTools::createFrameButton(const std::string& normalFrame,
                                                  const std::string& pressFrame) {
    return pictureButton(normalFrame, pressFrame, true);
}

engine::EditBox* UiTools::createEdit(const std::string& normalPath, const std::string& pressPath,
                                     const std::string& disablePath) {
    MyLog("in UiTools::createEdit");
    std::string normal = normalPath.empty() ? TypesDef::getEditNormalBgPath() : normalPath;
    std::string press = pressPath.empty() ? TypesDef::getEditPressBgPath() : pressPath;
    std::string disable = disablePath.empty() ? TypesDef::getEditDisableBgPath() : disablePath;

    engine::Scale9Sprite* background = engine::Scale9Sprite::create(normal);
    // Null stands for no picture of that state, so an empty path is never passed to the loader.
    engine::Scale9Sprite* pressed = press.empty() ? nullptr : engine::Scale9Sprite::create(press);
    engine::Scale9Sprite* disabled =
        disable.empty() ? nullptr : engine::Scale9Sprite::create(disable);
    engine::EditBox* edit =
        engine::EditBox::create(background->getOriginalSize(), background, pressed, disabled);
    if (!edit) return nullptr;
    // The edit box takes a whole font size, so the cast drops a fraction: 24.5 becomes 24.
    edit->setFont(TypesDef::getfontName(), static_cast<int>(TypesDef::getfontSize()));
    edit->setFontColor(TypesDef::getEditTextColor());
    edit->setPlaceHolder("please input");
    edit->setPlaceholderFontColor(TypesDef::getEditPlaceHolderColor());
    return edit;
}
