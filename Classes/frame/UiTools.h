#pragma once
// Ready-made widgets in the game's default look (TypesDef) and text formatting (static
// operations only). The widgets come back autoreleased, like every create(); the caller
// adds them to a parent. Main thread only. (Java strings are converted by the platform
// bridge's JavaStrings.)

#include <string>

#include "engine/Types.h"

namespace engine {
class Label;
class ControlButton;
class EditBox;
}  // namespace engine

class UiTools {
public:
    // A label in TypesDef's font, size and colour. A non-zero size.width fixes the width
    // (design units): the text wraps and its lines are centred; otherwise the label takes
    // the size of its text. The height of `size` is not used.
    static engine::Label* createLabel(const std::string& text, const engine::Size& size);

    // A control button titled `title` with scale-9 backgrounds: `normalPath` for the normal
    // state, `pressPath` for the highlighted one (title red there), sized like the normal
    // picture. An empty normalPath takes TypesDef's; an empty pressPath takes TypesDef's,
    // and the normal path when that is empty too.
    static engine::ControlButton* createButton(const std::string& title,
                                               const std::string& normalPath,
                                               const std::string& pressPath);

    // A control button with no title of two scale-9 picture files: `normalPath` for the
    // normal state, `pressPath` for the highlighted one, sized like the normal picture, no
    // zoom on touch. Null when the normal picture cannot be had.
    static engine::ControlButton* createPictureButton(const std::string& normalPath,
                                                      const std::string& pressPath);

    // The same button of two frames of the loaded sprite sheets, named like the frames.
    static engine::ControlButton* createFrameButton(const std::string& normalFrame,
                                                    const std::string& pressFrame);

    // An edit box of the normal picture's size; empty paths take TypesDef's defaults, and
    // the pressed and disabled backgrounds are set only when their paths are then non-empty.
    static engine::EditBox* createEdit(const std::string& normalPath, const std::string& pressPath,
                                       const std::string& disablePath);

    // printf-style formatting: a result longer than kFormatBufferSize - 1 bytes is cut
    // there; the empty text when a long result's buffer cannot be had or the format fails.
    static std::string StringFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static constexpr std::size_t kFormatBufferSize = 102400;
};
