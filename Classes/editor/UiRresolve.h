#pragma once
// UiRresolve: the reader of the layout editor's layout text. It reads a layout file (the
// text UIedit::saveDataToXml writes: "[", one {"name","type","path1","path2","px","py"}
// piece per element, each followed by a comma, "]") and rebuilds its elements as its own
// children, element k (from 1, in the file's order) tagged 1000 + k, with its user value,
// name, paths and position; the editor then takes them onto its background.
//
// The reader is strict about what it accepts, so a file it takes saves back to the same
// text: white space between the parts may be added by hand; every element has the six
// members once (in any order); strings are JSON strings; type is 1 to 4, px and py finite
// numbers; paths are checked like typed paths and every picture must load. Anything else
// refuses the whole file with a message naming the line, the column and what is wrong;
// the file itself is never changed. The layout keeps no label text, so a rebuilt label
// shows its name, to stay visible and placeable.
//
// Made by create(path); owned by whoever adds it to a parent (or by the autorelease pool).
// Main thread.

#include <string>
#include <vector>

#include "engine/Node.h"

class UiRresolve : public engine::Node {
public:
    // One element of a layout text.
    struct Item {
        std::string name;
        int type = 0;
        std::string path1;
        std::string path2;
        float px = 0;
        float py = 0;
    };

    static constexpr int kItemTagBase = 1000;
    // A layout is a hand-sized text; anything larger is refused unread.
    static constexpr std::size_t kMaxFileBytes = 1 << 20;

    // Reads and rebuilds the layout at `path` (a full path). Null when the file is
    // missing, unreadable or malformed, or an element cannot be built; the reason is
    // logged and, when `error` is given, put there.
    static UiRresolve* create(const std::string& path, std::string* error = nullptr);
    bool init() override;

    // Reads the file and builds the elements; false (with getError()) on any fault, with
    // nothing built.
    virtual bool SuccessShowUI();

    const std::string& getPath() const { return m_path; }
    const std::string& getError() const { return m_error; }
    std::size_t getItemCount() const { return getChildrenCount(); }

    // The elements of a layout text; false with a one-line reason ("line 1, column 9:
    // ...") on the first fault.
    static bool parseLayout(const std::string& text, std::vector<Item>* items, std::string* error);

private:
    bool buildItems(const std::vector<Item>& items);

    std::string m_path;
    std::string m_error;
};
