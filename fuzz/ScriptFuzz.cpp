// The automation script reader on any text. A script it takes has commands with the
// number of arguments their syntax allows, finite numbers and seconds within bounds, and
// written out again one command a line it reads back the same; a script it refuses
// names the file and the line.

#include <charconv>
#include <cmath>

#include "FuzzSupport.h"
#include "frontend/Script.h"

using frontend::ScriptCommand;
using Kind = ScriptCommand::Kind;

namespace {

// Each command kind: its verb and the number of arguments it takes.
struct Syntax {
    Kind kind;
    const char* verb;
    std::size_t fewest;
    std::size_t most;
};
constexpr Syntax kSyntax[] = {
    {Kind::Wait, "wait", 1, 1},       {Kind::Replies, "replies", 0, 1},
    {Kind::Tap, "tap", 2, 2},         {Kind::Swipe, "swipe", 4, 5},
    {Kind::Down, "down", 2, 2},       {Kind::Move, "move", 2, 2},
    {Kind::Up, "up", 2, 2},           {Kind::Back, "back", 0, 0},
    {Kind::Key, "key", 0, 0},         {Kind::Text, "text", 0, 0},
    {Kind::Setting, "setting", 0, 0}, {Kind::Screenshot, "screenshot", 0, 0},
    {Kind::Dump, "dump", 0, 0},       {Kind::Close, "close", 0, 0},
    {Kind::Quit, "quit", 0, 0},
};
const Syntax& syntaxOf(Kind kind) {
    for (const Syntax& syntax : kSyntax)
        if (syntax.kind == kind) return syntax;
    fuzzsupport::fail(__FILE__, __LINE__, "a command kind without a verb");
}

// A file name as a script word: quoted (with \\ before " and \\) when it holds a blank,
// a line's end (trimmed off an unquoted last word), '#', a quote or a backslash.
std::string fileWord(const std::string& name) {
    if (name.find_first_of(" \t\r\n#\"'\\") == std::string::npos) return name;
    std::string word = "\"";
    for (char c : name) {
        if (c == '"' || c == '\\') word += '\\';
        word += c;
    }
    return word + "\"";
}

std::string lineOf(const ScriptCommand& command) {
    std::string line = syntaxOf(command.kind).verb;
    for (float number : command.numbers) {
        char text[32];
        auto result = std::to_chars(text, text + sizeof text, number);
        line += ' ';
        line.append(text, result.ptr);
    }
    const bool file = command.kind == Kind::Screenshot || command.kind == Kind::Dump;
    if (!command.text.empty()) line += " " + (file ? fileWord(command.text) : command.text);
    if (!command.value.empty()) line += " " + command.value;
    return line;
}

void checkCommand(const ScriptCommand& command) {
    FUZZ_CHECK(command.line >= 1);
    const Syntax& syntax = syntaxOf(command.kind);
    FUZZ_CHECK(command.numbers.size() >= syntax.fewest && command.numbers.size() <= syntax.most);
    for (float number : command.numbers)
        FUZZ_CHECK(std::isfinite(number));
    if (command.kind == Kind::Key) {
        const std::string& key = command.text;
        FUZZ_CHECK(key == "left" || key == "right" || key == "action" || key == "pause");
    }
    if (command.kind == Kind::Wait || command.numbers.size() == 5 ||
        (command.kind == Kind::Replies && !command.numbers.empty()))
        FUZZ_CHECK(command.numbers.back() >= 0 && command.numbers.back() <= 1e6f);
    if (command.kind == Kind::Screenshot || command.kind == Kind::Dump)
        FUZZ_CHECK(!command.text.empty());
    if (command.kind == Kind::Setting) FUZZ_CHECK(!command.text.empty());
}

bool sameCommands(const frontend::Script& a, const frontend::Script& b) {
    if (a.commands.size() != b.commands.size()) return false;
    for (std::size_t i = 0; i < a.commands.size(); ++i) {
        const ScriptCommand& x = a.commands[i];
        const ScriptCommand& y = b.commands[i];
        if (x.kind != y.kind || x.numbers != y.numbers || x.text != y.text || x.value != y.value)
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string source(fuzzsupport::asText(data, size));
    std::string error;
    const auto script = frontend::parseScript(source, "fuzz.script", &error);
    if (!script) {
        FUZZ_CHECK(error.rfind("fuzz.script:", 0) == 0);
        return 0;
    }
    FUZZ_CHECK(error.empty());
    std::string written;
    for (const ScriptCommand& command : script->commands) {
        checkCommand(command);
        written += lineOf(command) + "\n";
    }
    std::string again;
    const auto reread = frontend::parseScript(written, "written.script", &again);
    FUZZ_CHECK(reread.has_value());
    FUZZ_CHECK(sameCommands(*script, *reread));
    return 0;
}
