#include "web/port/TextOverlay.h"

#include <emscripten.h>

#include <cmath>
#include <deque>
#include <string>

#include "engine/EditBox.h"

namespace frontend {
namespace {

// What the input told since the last frame, applied at the start of the next one (before
// the frame's touches), so that a tap that moves the focus to another box is seen after
// the input's blur, as it happened.
struct InputEvent {
    enum class Kind { Text, Enter, Blur } kind;
    std::string text;
};
std::deque<InputEvent>& pendingInput() {
    static std::deque<InputEvent> events;
    return events;
}

// clang-format off
EM_JS(void, hoof_overlay_show, (float x, float y, float w, float h, int password,
                                const char* text), {
    let input = document.getElementById("hoof-text-input");
    if (!input) {
        input = document.createElement("input");
        input.id = "hoof-text-input";
        input.autocomplete = "off";
        input.setAttribute("autocapitalize", "off");
        input.setAttribute("autocorrect", "off");
        input.spellcheck = false;
        // The game draws the box and its text; the input is there for the keyboard only.
        Object.assign(input.style, { position: "fixed", margin: "0", padding: "0",
            border: "0", outline: "none", background: "transparent", color: "transparent",
            caretColor: "transparent", fontSize: "16px", zIndex: "10" });
        input.addEventListener("input", () => {
            const text = allocateUTF8(input.value);
            _hoof_overlay_event(0, text);
            _free(text);
        });
        input.addEventListener("keydown", (event) => {
            if (event.key === "Enter") { event.preventDefault(); _hoof_overlay_event(1, 0); }
            if (event.key === "Escape") input.blur();
            event.stopPropagation();
        });
        input.addEventListener("blur", () => { if (input.isConnected) _hoof_overlay_event(2, 0); });
        document.body.appendChild(input);
    }
    input.type = password ? "password" : "text";
    input.value = UTF8ToString(text);
    Module.hoofPlaceOverlay(x, y, w, h);
    if (document.activeElement !== input) input.focus({ preventScroll: true });
});

EM_JS(void, hoof_overlay_move, (float x, float y, float w, float h), {
    Module.hoofPlaceOverlay(x, y, w, h);
});

EM_JS(void, hoof_overlay_set_text, (const char* text), {
    const input = document.getElementById("hoof-text-input");
    if (input) input.value = UTF8ToString(text);
});

EM_JS(void, hoof_overlay_hide, (), {
    const input = document.getElementById("hoof-text-input");
    if (input) input.remove();
});
// clang-format on

// The box takes the input's new text as typed: what is no longer there is deleted, what
// was added is inserted (filtered and cut by the box as typing is).
void applyText(engine::EditBox* box, const std::string& typed) {
    while (typed.compare(0, box->getText().size(), box->getText()) != 0)
        if (!box->deleteBackward()) break;
    if (typed.size() > box->getText().size()) box->insertText(typed.substr(box->getText().size()));
    if (engine::EditBox::getFocused() == box && box->getText() != typed)
        hoof_overlay_set_text(box->getText().c_str());
}

}  // namespace

void TextOverlay::takeInput() {
    auto& events = pendingInput();
    while (!events.empty()) {
        InputEvent event = std::move(events.front());
        events.pop_front();
        engine::EditBox* box = engine::EditBox::getFocused();
        if (!box || box != m_box) continue;
        switch (event.kind) {
            case InputEvent::Kind::Text:
                applyText(box, event.text);
                break;
            case InputEvent::Kind::Enter:
                box->insertText("\n");
                break;
            case InputEvent::Kind::Blur:
                box->setFocused(false);
                break;
        }
    }
}

void TextOverlay::follow(engine::EditBox* focused,
                         const std::function<engine::Vec2(engine::Vec2)>& toCss) {
    if (!focused) {
        if (m_box) hoof_overlay_hide();
        m_box = nullptr;
        return;
    }
    const engine::Size size = focused->getContentSize();
    const engine::Vec2 low = toCss(focused->convertToWorldSpace({0, 0}));
    const engine::Vec2 high = toCss(focused->convertToWorldSpace({size.width, size.height}));
    const float rect[4] = {std::fmin(low.x, high.x), std::fmin(low.y, high.y),
                           std::fabs(high.x - low.x), std::fabs(high.y - low.y)};
    if (focused != m_box) {
        hoof_overlay_show(rect[0], rect[1], rect[2], rect[3], focused->isPasswordMode() ? 1 : 0,
                          focused->getText().c_str());
    } else if (std::equal(rect, rect + 4, m_rect) == false) {
        hoof_overlay_move(rect[0], rect[1], rect[2], rect[3]);
    }
    std::copy(rect, rect + 4, m_rect);
    m_box = focused;
}

}  // namespace frontend

// The input's events (hoof_overlay_show): 0 text changed, 1 Enter, 2 left.
extern "C" EMSCRIPTEN_KEEPALIVE void hoof_overlay_event(int kind, const char* text) {
    using Kind = frontend::InputEvent::Kind;
    frontend::pendingInput().push_back({kind == 0   ? Kind::Text
                                        : kind == 1 ? Kind::Enter
                                                    : Kind::Blur,
                                        text ? text : ""});
}
