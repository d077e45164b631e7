/*
 * Reads a layout file into a list of plain items and builds one child node for each. Parsing and
 * checking finish before the first node is made, so a faulty file builds nothing. Reader keeps the
 * position and the first fault; the read functions return false as soon as one is found, and the
 * message travels up through m_error to the caller of create(). UIedit::loadLayout() then moves
 * the finished children onto its background.
 */
#include "editor/UiRresolve.h"

#include <cmath>
#include <cstdlib>
#include <new>
#include <optional>

#include "editor/EditorTools.h"
#include "editor/ExItem.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "frame/MyLog.h"

namespace {

// Largest distance from 0 accepted for px and py, the limit itself included.
constexpr float kMaxCoordinate = 1e6f;

// A cursor over the layout text that reports the first fault with its line and column.
class Reader {
public:
    // Keeps a reference, so the text must outlive the reader.
    explicit Reader(const std::string& text) : m_text(text) {}

    bool failed() const { return !m_error.empty(); }
    const std::string& error() const { return m_error; }

    bool fail(const std::string& what) {
        if (failed()) return false;
        int line = 1, column = 1;
        for (std::size_t i = 0; i < m_pos && i < m_text.size(); ++i) {
            if (m_text[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        m_error =
            "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + what;
        return false;
    }
    void skipSpace() {
        while (m_pos < m_text.size() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t' ||
                                         m_text[m_pos] == '\n' || m_text[m_pos] == '\r'))
            ++m_pos;
    }
    bool atEnd() {
        skipSpace();
        return m_pos >= m_text.size();
    }
    // Skips white space; true (and consumed) when the next character is `c`.
    bool take(char c) {
        skipSpace();
        if (m_pos < m_text.size() && m_text[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }
    bool expect(char c) { return take(c) || fail(std::string("expected '") + c + "'"); }

    bool readString(std::string* out);
    bool readNumber(double* out);

private:
    bool readEscape(std::string* out);

    const std::string& m_text;
    std::size_t m_pos = 0;
    std::string m_error;
};

// Code points come from four hex digits, so they end at 0xFFFF and three bytes suffice. 0xE9
// becomes C3 A9, and 0x20AC becomes E2 82 AC.
void appendUtf8(std::string* out, unsigned code) {
    if (code < 0x80) {
        out->push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out->push_back(static_cast<char>(0xC0 | (code >> 6)));
        out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xE0 | (code >> 12)));
        out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

// Entered with the position just after the backslash. On success it ends after the whole escape.
bool Reader::readEscape(std::string* out) {
    if (m_pos >= m_text.size()) return fail("unfinished text");
    char c = m_text[m_pos++];
    switch (c) {
        case '"':
        case '\\':
        case '/':
            out->push_back(c);
            return true;
        case 'n':
            out->push_back('\n');
            return true;
        case 't':
            out->push_back('\t');
            return true;
        case 'r':
            out->push_back('\r');
            return true;
        case 'u': {
            if (m_pos + 4 > m_text.size()) return fail("unfinished \\u escape");
            char* end = nullptr;
            std::string hex = m_text.substr(m_pos, 4);
            unsigned long code = std::strtoul(hex.c_str(), &end, 16);
            // strtoul must have used all four characters, so "12g4" is refused. It would also
            // accept a leading sign, which is why that is tested separately.
            if (end != hex.c_str() + 4 || hex[0] == '+' || hex[0] == '-')
                return fail("bad \\u escape");
            // Surrogates have no UTF-8 form of their own and pairs are not joined here, so
            // characters above 0xFFFF have to stand in the file as plain UTF-8.
            if (code >= 0xD800 && code <= 0xDFFF) return fail("\\u escape of a surrogate");
            m_pos += 4;
            appendUtf8(out, static_cast<unsigned>(code));
            return true;
        }
        default:
            // Steps back so that the reported column is that of the unknown character.
            --m_pos;
            return fail(std::string("unknown escape \\") + c);
    }
}

bool Reader::readString(std::string* out) {
    if (!expect('"')) return false;
    out->clear();
    while (m_pos < m_text.size()) {
        // Unsigned, so that UTF-8 bytes pass the control character test below.
        unsigned char c = static_cast<unsigned char>(m_text[m_pos]);
        if (c == '"') {
            ++m_pos;
            return true;
        }
        if (c < 0x20) return fail("line break or control character inside a text");
        ++m_pos;
        if (c == '\\') {
            if (!readEscape(out)) return false;
        } else {
            out->push_back(static_cast<char>(c));
        }
    }
    return fail("unfinished text");
}

// Collects every character that can occur in a decimal number, then requires strtod to use them
// all: "1-2" is collected whole but refused because strtod stops after the 1. Words such as "nan"
// are never collected.
bool Reader::readNumber(double* out) {
    skipSpace();
    std::size_t start = m_pos;
    while (m_pos < m_text.size() &&
           std::string("+-0123456789.eE").find(m_text[m_pos]) != std::string::npos)
        ++m_pos;
    std::string token = m_text.substr(start, m_pos - start);
    char* end = nullptr;
    double value = token.empty() ? 0 : std::strtod(token.c_str(), &end);
    if (token.empty() || end != token.c_str() + token.size()) {
        // Back to the start of the number, so the fault is reported there.
        m_pos = start;
        return fail("expected a number");
    }
    *out = value;
    return true;
}

bool readMember(Reader& reader, UiRresolve::Item* item, unsigned* seen) {
    // The order matters: the index of a key is its case in the switch below and its bit in `seen`.
    static const char* const kKeys[] = {"name", "type", "path1", "path2", "px", "py"};
    std::string key;
    if (!reader.readString(&key)) return false;
    int index = -1;
    for (int i = 0; i < 6; ++i)
        if (key == kKeys[i]) index = i;
    if (index < 0) return reader.fail("unknown member \"" + key + "\"");
    if (*seen & (1u << index)) return reader.fail("member \"" + key + "\" given twice");
    *seen |= 1u << index;
    if (!reader.expect(':')) return false;
    switch (index) {
        case 0:
            return reader.readString(&item->name);
        case 2:
            return reader.readString(&item->path1);
        case 3:
            return reader.readString(&item->path2);
        default:
            break;
    }
    double value = 0;
    if (!reader.readNumber(&value)) return false;
    if (index == 1) {
        // 2.0 is accepted as 2, while 2.5 fails the floor test. The range is checked before the
        // cast to int, so the cast cannot overflow.
        if (value != std::floor(value) || value < double{ExItem::kSprite} ||
            value > double{ExItem::kBtn})
            return reader.fail("type must be 1, 2, 3 or 4");
        item->type = static_cast<int>(value);
        return true;
    }
    // A number such as 1e999 is read as infinity and stopped here.
    if (!std::isfinite(value) || std::fabs(value) > kMaxCoordinate)
        return reader.fail(key + " is out of range");
    (index == 4 ? item->px : item->py) = static_cast<float>(value);
    return true;
}

bool readItem(Reader& reader, UiRresolve::Item* item) {
    if (!reader.expect('{')) return false;
    unsigned seen = 0;
    // At least one member is needed, and a comma must be followed by another: unlike the list of
    // elements, an element may not end in a comma.
    do {
        if (!readMember(reader, item, &seen)) return false;
    } while (reader.take(','));
    if (!reader.expect('}')) return false;
    // 0x3F is six set bits, one for each key. Duplicates are refused earlier, so this means each
    // member was given exactly once.
    if (seen != 0x3Fu) return reader.fail("an element needs name, type, path1, path2, px and py");
    return true;
}

// Paths that the element loads must stay inside the assets; empty ones are allowed where
// the element loads nothing from them.
std::string checkPaths(const UiRresolve::Item& item) {
    const bool needsPath1 = item.type != ExItem::kLabel;
    for (const std::string* path : {&item.path1, &item.path2}) {
        if (path->empty()) {
            if (path == &item.path1 && needsPath1) return "path1 is empty";
            continue;
        }
        if (!EditorTools::isSafeResPath(*path))
            return "\"" + *path + "\" is not a picture path inside the assets";
    }
    return {};
}

}  // namespace

bool UiRresolve::parseLayout(const std::string& text, std::vector<Item>* items,
                             std::string* error) {
    Reader reader(text);
    // Filled apart from *items, which stays unchanged if any element is refused.
    std::vector<Item> read;
    if (reader.expect('[')) {
        // Handles the empty list "[]", for which the loop does not run at all.
        bool closed = reader.take(']');
        while (!closed) {
            Item item;
            if (!readItem(reader, &item)) break;
            if (std::string fault = checkPaths(item); !fault.empty()) {
                // Elements are numbered from 1 in messages, and `read` does not yet hold this one.
                reader.fail("element " + std::to_string(read.size() + 1) + ": " + fault);
                break;
            }
            read.push_back(item);
            // Each element is followed by a comma; the last one's may be left out.
            if (reader.take(',')) {
                closed = reader.take(']');
            } else if (reader.take(']')) {
                closed = true;
            } else {
                reader.fail("expected ',' or ']'");
                break;
            }
        }
        if (!reader.failed() && !reader.atEnd()) reader.fail("text after the closing ']'");
    }
    if (reader.failed()) {
        if (error) *error = reader.error();
        return false;
    }
    *items = std::move(read);
    return true;
}

UiRresolve* UiRresolve::create(const std::string& path, std::string* error) {
    UiRresolve* resolve = new (std::nothrow) UiRresolve();
    if (!resolve) return nullptr;
    resolve->m_path = path;
    if (!resolve->init()) {
        engine::log("UiRresolve: %s (%s)", resolve->m_error.c_str(), path.c_str());
        // Copied out before the object that holds the message is deleted.
        if (error) *error = resolve->m_error;
        delete resolve;
        return nullptr;
    }
    resolve->autorelease();
    return resolve;
}

bool UiRresolve::init() {
    MyLog("in UiRresolve::init");
    if (!Node::init()) return false;
    bool ok = SuccessShowUI();
    MyLog("in UiRresolve::init end");
    return ok;
}

bool UiRresolve::SuccessShowUI() {
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is taken
    // as the name.
    const std::string name = m_path.substr(m_path.find_last_of('/') + 1);
    std::optional<std::string> text = engine::FileUtils::readFile(m_path);
    if (!text) {
        m_error = name + ": no layout file to read";
        return false;
    }
    if (text->size() > kMaxFileBytes) {
        m_error = name + ": " + std::to_string(text->size()) + " bytes is too large for a layout";
        return false;
    }
    std::vector<Item> items;
    std::string fault;
    if (!parseLayout(*text, &items, &fault)) {
        m_error = name + ", " + fault;
        return false;
    }
    if (!buildItems(items)) {
        // buildItems() has left its own message in m_error; the file name is put in front of it.
        m_error = name + ": " + m_error;
        return false;
    }
    return true;
}

bool UiRresolve::buildItems(const std::vector<Item>& items) {
    for (std::size_t k = 1; k <= items.size(); ++k) {
        const Item& item = items[k - 1];
        // The file has no member for displayed text, so a label is given its name as text and the
        // other types an empty one.
        const std::string text = item.type == ExItem::kLabel ? item.name : std::string();
        engine::Node* node =
            ExItem::createElement(item.type, item.name, item.path1, item.path2, text);
        if (!node) {
            // Drops the elements already built, so a failure leaves no partial layout behind.
            removeAllChildren();
            m_error = "element " + std::to_string(k) + " (\"" + item.name + "\") cannot be built";
            return false;
        }
        node->setPosition(item.px, item.py);
        // Numbered from 1 in file order; UIedit::loadLayout() replaces these tags with its own.
        addChild(node, 0, kItemTagBase + static_cast<int>(k));
    }
    return true;
}
