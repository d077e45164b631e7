/*
 * Turns script text into a list of commands without running any of them. loadScript() reads the
 * file and hands its text to parseScript(), which gives each line that holds a command to
 * parseLine(). There the verb decides who reads the arguments: free text is kept raw, file and key
 * commands have their own parsers, and the rest go through a table of number counts. The helpers
 * report failure as a non-empty reason, which parseScript() prefixes with file and line before
 * dropping the whole script.
 */
#include "frontend/Script.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unordered_map>

#include "frontend/Screenshot.h"

#include "engine/Text.h"

namespace frontend {
namespace {

using Kind = ScriptCommand::Kind;

// Longest wait or swipe a script may ask for (seconds): about 11.5 days of game time.
constexpr float kMaxScriptSeconds = 1e6f;

// Argument rules of a command that takes only numbers; both limits are inclusive.
struct Syntax {
    Kind kind;
    size_t minNumbers;
    size_t maxNumbers;
    const char* usage;
};

// The verbs missing here (text, setting, screenshot, dump, key) are handled in parseLine() before
// the lookup, as their arguments are not numbers.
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
        {"close", {Kind::Close, 0, 0, "close"}},
        {"quit", {Kind::Quit, 0, 0, "quit"}},
    };
    return table;
}

using engine::trim;

// Splits a command's arguments into words at blanks; a word may be quoted with " or '
// to hold blanks or '#' ("my shots/a.png"), and inside double quotes \" and \\ stand
// for " and \. Outside quotes '#' starts a trailing comment. Returns the reason of a
// quote left open, else an empty string.
std::string splitWords(const std::string& text, std::vector<std::string>* words) {
    std::string word;
    bool inWord = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '"' || c == '\'') {
            size_t close = i + 1;
            for (; close < text.size() && text[close] != c; ++close) {
                // Steps over the backslash so that the next character is taken literally, even a
                // closing quote: "a\"b" gives a"b. A backslash before any other character is
                // dropped too, and inside single quotes it is ordinary text.
                if (c == '"' && text[close] == '\\' && close + 1 < text.size()) ++close;
                word += text[close];
            }
            if (close >= text.size()) return std::string("a ") + c + " quote is not closed";
            // Set even when nothing stood between the quotes, so "" counts as an empty word. The
            // word stays open after the closing quote: my" "shots is one word.
            inWord = true;
            i = close;
        } else if (c == '#') {
            break;
        } else if (c == ' ' || c == '\t') {
            if (inWord) words->push_back(std::move(word));
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words->push_back(std::move(word));
    return {};
}

// Infinity and NaN are refused because they would pass into coordinates and frame counts.
bool parseFloat(const std::string& word, float* out) {
    return engine::parseNumber(word, out) && std::isfinite(*out);
}

// screenshot FILE.png | dump FILE: one file name, quoted when it holds blanks.
std::string parseFileCommand(const std::string& verb, const std::vector<std::string>& words,
                             ScriptCommand* command) {
    command->kind = verb == "dump" ? Kind::Dump : Kind::Screenshot;
    // A quoted empty name arrives as one empty word, so the count alone would not catch it.
    if (words.size() != 1 || words[0].empty())
        return "usage: " + verb + (verb == "dump" ? " FILE" : " FILE.png") +
               " (quote a name that holds blanks)";
    command->text = words[0];
    if (command->kind == Kind::Screenshot && !isPngFileName(command->text))
        return "screenshots are PNG: \"" + command->text + "\" does not end in .png";
    return {};
}

// key left|right|action|pause: one game key.
std::string parseKeyCommand(const std::vector<std::string>& words, ScriptCommand* command) {
    command->kind = Kind::Key;
    static const char* const kKeys[] = {"left", "right", "action", "pause"};
    for (const char* key : kKeys) {
        if (words.size() == 1 && words[0] == key) {
            command->text = key;
            return {};
        }
    }
    return "usage: key left|right|action|pause";
}

// Returns an empty string on success, else the reason.
std::string parseLine(const std::string& line, ScriptCommand* command) {
    // With no blank in the line the search gives npos and substr takes the whole line, leaving
    // rest empty, as for "back".
    std::string verb = line.substr(0, line.find_first_of(" \t"));
    std::string rest = trim(line.substr(verb.size()));
    // A text or a setting value is taken whole, blanks, quotes and '#' included.
    if (verb == "text") {
        command->kind = Kind::Text;
        command->text = rest;
        return {};
    }
    if (verb == "setting") {
        // The first word is the key and the remainder of the line the value: "setting name Ann B"
        // gives "name" and "Ann B". The value may be empty, the key may not.
        std::istringstream parts(rest);
        parts >> command->text;
        std::string value;
        std::getline(parts, value);
        command->value = trim(value);
        command->kind = Kind::Setting;
        return command->text.empty() ? "usage: setting KEY VALUE" : "";
    }
    std::vector<std::string> words;
    if (std::string reason = splitWords(rest, &words); !reason.empty()) return reason;
    if (verb == "screenshot" || verb == "dump") return parseFileCommand(verb, words, command);
    if (verb == "key") return parseKeyCommand(words, command);
    auto found = syntaxTable().find(verb);
    if (found == syntaxTable().end()) return "unknown command \"" + verb + "\"";
    const Syntax& syntax = found->second;
    command->kind = syntax.kind;
    // Each word must be a number before the count is checked, so "tap 5 x" complains about x and
    // "tap 5" shows the usage.
    for (const std::string& word : words) {
        float number = 0;
        if (!parseFloat(word, &number))
            return "\"" + word + "\" is not a number (usage: " + syntax.usage + ")";
        command->numbers.push_back(number);
    }
    if (command->numbers.size() < syntax.minNumbers || command->numbers.size() > syntax.maxNumbers)
        return std::string("usage: ") + syntax.usage;
    // Where seconds are given they are the last number. The count was checked above, so five
    // numbers can only be a swipe with its duration; a replies without a number has nothing to
    // check.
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

// The error pointer must not be null, since it is written without a test. An empty source gives a
// script with no commands, which is a success.
std::optional<Script> parseScript(const std::string& source, const std::string& fileName,
                                  std::string* error) {
    Script script;
    std::istringstream lines(source);
    std::string line;
    // Blank and comment lines are counted as well, so the number kept in each command matches what
    // an editor shows.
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
    std::error_code code;
    // Checked first because on some systems a folder can be opened as a stream and would then read
    // as an empty script. The error_code form keeps a missing path from throwing; it falls through
    // to the open below.
    if (std::filesystem::is_directory(path, code)) {
        *error = path + ": is a folder, not a script";
        return std::nullopt;
    }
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
