#include "frontend/Script.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <unordered_map>

#include "engine/Text.h"

namespace frontend {
namespace {

using Kind = ScriptCommand::Kind;

// Longest wait or swipe a script may ask for (seconds): about 11.5 days of game time.
constexpr float kMaxScriptSeconds = 1e6f;

struct Syntax {
    Kind kind;
    size_t minNumbers;
    size_t maxNumbers;
    const char* usage;
};

const std::unordered_map<std::string, Syntax>& syntaxTable() {
    static const std::unordered_map<std::string, Syntax> table = {
        {"wait", {Kind::Wait, 1, 1, "wait SECONDS"}},
        {"replies", {Kind::Replies, 0, 1, "replies [SECONDS]"}},
        {"tap", {Kind::Tap, 2, 2, "tap X Y"}},
        {"swipe", {Kind::Swipe, 4, 5, "swipe X1 Y1 X2 Y2 [SECONDS]"}},
        {"down", {Kind::Down, 2, 2, "down X Y"}},
        {"move", {Kind::Move, 2, 2, "move X Y"}},
        {"up", {Kind::Up, 2, 2, "up X Y"}},
        {"back", {Kind::Back, 0, 0, "back"}},
        {"quit", {Kind::Quit, 0, 0, "quit"}},
    };
    return table;
}

using engine::trim;

bool parseFloat(const std::string& word, float* out) {
    return engine::parseNumber(word, out) && std::isfinite(*out);
}

// Returns an empty string on success, else the reason.
std::string parseLine(const std::string& line, ScriptCommand* command) {
    std::string verb = line.substr(0, line.find_first_of(" \t"));
    std::string rest = trim(line.substr(verb.size()));
    // A text or a setting value is taken whole; elsewhere '#' starts a trailing comment.
    if (verb != "text" && verb != "setting") rest = trim(rest.substr(0, rest.find('#')));
    std::istringstream words(rest);
    if (verb == "text") {
        command->kind = Kind::Text;
        command->text = rest;
        return {};
    }
    if (verb == "setting") {
        std::istringstream parts(rest);
        parts >> command->text;
        std::string value;
        std::getline(parts, value);
        command->value = trim(value);
        command->kind = Kind::Setting;
        return command->text.empty() ? "usage: setting KEY VALUE" : "";
    }
    if (verb == "key") {
        command->kind = Kind::Key;
        command->text = rest;
        if (rest != "left" && rest != "right" && rest != "action" && rest != "pause")
            return "usage: key left|right|action|pause";
        return {};
    }
    if (verb == "screenshot" || verb == "dump") {
        command->kind = verb == "dump" ? Kind::Dump : Kind::Screenshot;
        command->text = rest;
        if (rest.empty() || rest.find_first_of(" \t") != std::string::npos)
            return "usage: " + verb + " FILE";
        return {};
    }
    auto found = syntaxTable().find(verb);
    if (found == syntaxTable().end()) return "unknown command \"" + verb + "\"";
    const Syntax& syntax = found->second;
    command->kind = syntax.kind;
    std::string word;
    while (words >> word) {
        float number = 0;
        if (!parseFloat(word, &number))
            return "\"" + word + "\" is not a number (usage: " + syntax.usage + ")";
        command->numbers.push_back(number);
    }
    if (command->numbers.size() < syntax.minNumbers || command->numbers.size() > syntax.maxNumbers)
        return std::string("usage: ") + syntax.usage;
    bool hasSeconds = syntax.kind == Kind::Wait || command->numbers.size() == 5 ||
                      (syntax.kind == Kind::Replies && !command->numbers.empty());
    if (hasSeconds && command->numbers.back() < 0) return "seconds must not be negative";
    // The runner counts these seconds in frames; a bound far beyond any real run keeps
    // that count well inside its integer.
    if (hasSeconds && command->numbers.back() > kMaxScriptSeconds)
        return "seconds must be at most " + std::to_string(static_cast<long>(kMaxScriptSeconds));
    return {};
}

}  // namespace

std::optional<Script> parseScript(const std::string& source, const std::string& fileName,
                                  std::string* error) {
    Script script;
    std::istringstream lines(source);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        std::string content = trim(line);
        if (content.empty() || content[0] == '#') continue;
        ScriptCommand command;
        command.line = number;
        std::string reason = parseLine(content, &command);
        if (!reason.empty()) {
            *error = fileName + ":" + std::to_string(number) + ": " + reason;
            return std::nullopt;
        }
        script.commands.push_back(std::move(command));
    }
    return script;
}

std::optional<Script> loadScript(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = path + ": cannot be opened";
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parseScript(text.str(), path, error);
}

}  // namespace frontend
