/*
 * Turns the text of an automation script into a list of commands, checking the whole of it before
 * anything is handed back. Each line that is neither blank nor a comment is split into a verb and
 * its arguments: text and setting take theirs raw, a few verbs have parsers of their own, and the
 * rest take only numbers, checked against a table. The parsers share one convention: an empty
 * string means success, anything else is the reason for a refusal. The first refusal ends the
 * parse and is reported with the file name and line number.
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

// The form of a verb whose arguments are all numbers. Both bounds are inclusive, so swipe with 4
// and 5 takes its four coordinates with or without the seconds; usage is quoted in the refusals.
struct Syntax {
    Kind kind;
    size_t minNumbers;
    size_t maxNumbers;
    const char* usage;
};

// Built on the first call and kept until the process ends. A verb with a parser of its own must be
// caught in parseLine before the lookup, since it has no entry here.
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
        // A quoted stretch adds to the current word instead of starting a new one, so my"
        // shots"/a.png is the single word my shots/a.png. The pair "" on its own gives an empty
        // word, because inWord is set even when nothing was added.
        if (c == '"' || c == '\'') {
            size_t close = i + 1;
            for (; close < text.size() && text[close] != c; ++close) {
                // The backslash is skipped and the character after it is taken as it stands, so an
                // escaped quote does not end the loop. Inside single quotes a backslash is an
                // ordinary character.
                if (c == '"' && text[close] == '\\' && close + 1 < text.size()) ++close;
                word += text[close];
            }
            if (close >= text.size()) return std::string("a ") + c + " quote is not closed";
            inWord = true;
            // Leaves i on the closing quote; the loop's own step then moves past it.
            i = close;
        } else if (c == '#') {
            break;
        } else if (c == ' ' || c == '\t') {
            if (inWord) words->push_back(std::move(word));
            // The word was moved from just above, which leaves its content unspecified, so it has
            // to be cleared before the next one is gathered.
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    // The last word has no blank after it, whether the text ended or a comment cut it off, so it
    // is added here.
    if (inWord) words->push_back(std::move(word));
    return {};
}

// Infinity and NaN are refused as well: NaN compares false with everything, so it would slip past
// both range checks on seconds in parseLine.
bool parseFloat(const std::string& word, float* out) {
    return engine::parseNumber(word, out) && std::isfinite(*out);
}

// screenshot FILE.png | dump FILE: one file name, quoted when it holds blanks.
std::string parseFileCommand(const std::string& verb, const std::vector<std::string>& words,
                             ScriptCommand* command) {
    command->kind = verb == "dump" ? Kind::Dump : Kind::Screenshot;
    // The empty check is needed because a quoted "" counts as one word.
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
        // Exactly one word is accepted, so a missing key and an extra word both end in the usage
        // text. These names are the ones the recorder's keyName() writes; the two lists must stay
        // in step.
        if (words.size() == 1 && words[0] == key) {
            command->text = key;
            return {};
        }
    }
    return "usage: key left|right|action|pause";
}

constexpr const char* kPressUsage =
    "usage: press [type T] [tag N] [picture P] [text S] (one or more; quote a value that "
    "holds blanks)";

// press [type T] [tag N] [picture P] [text S]: what the dump shows of the node.
std::string parsePressCommand(const std::vector<std::string>& words, ScriptCommand* command) {
    command->kind = Kind::Press;
    NodeQuery& query = command->query;
    // Arguments come in pairs of key and value. Refusing an odd count here is what makes words[i +
    // 1] valid in the loop below.
    if (words.empty() || words.size() % 2 != 0) return kPressUsage;
    for (size_t i = 0; i < words.size(); i += 2) {
        const std::string& key = words[i];
        const std::string& value = words[i + 1];
        bool repeated = (key == "type" && query.type) || (key == "tag" && query.tag) ||
                        (key == "picture" && query.picture) || (key == "text" && query.text);
        if (repeated) return "press names " + key + " twice";
        if (key == "type") {
            query.type = value;
        } else if (key == "picture") {
            query.picture = value;
        } else if (key == "text") {
            query.text = value;
        } else if (key == "tag") {
            int tag = 0;
            // The tag is parsed into a local first, so a bad number leaves the query's tag unset.
            if (!engine::parseNumber(value, &tag)) return "tag \"" + value + "\" is not a number";
            query.tag = tag;
        } else {
            return "\"" + key + "\" is not type, tag, picture or text (" + kPressUsage + ")";
        }
    }
    return {};
}

constexpr const char* kRowUsage =
    "usage: row [pigs L [L]] [bone L] [debris L [L]] [chest L [award bones|blood|charge]] "
    "[stone L] [boss L] [creature left|right]";

// The words of one part of a row: its keyword and the words after it up to the next
// keyword.
struct RowPart {
    std::string keyword;
    std::vector<std::string> values;
};

// Award is a keyword of its own although it belongs to the chest, so it ends the chest's lanes.
// Each name listed here needs a branch in parseRowPart, or it would be read as an award.
bool isRowKeyword(const std::string& word) {
    static const char* const kKeywords[] = {"pigs",  "bone",  "debris", "chest",
                                            "award", "stone", "boss",   "creature"};
    for (const char* keyword : kKeywords)
        if (word == keyword) return true;
    return false;
}

std::string parseLane(const std::string& keyword, const std::string& word, int* lane) {
    if (!engine::parseNumber(word, lane) || *lane < 0 || *lane > 4)
        return keyword + ": lane \"" + word + "\" is not 0-4";
    return {};
}

// One lane (bone, chest, stone, boss) or one or two distinct lanes (pigs, debris).
std::string parseLanes(const RowPart& part, size_t most, std::vector<int>* lanes) {
    // An empty list is refused too, which lets parseOneLane read lanes[0] after a success.
    if (part.values.empty() || part.values.size() > most)
        return part.keyword + (most == 1 ? " takes one lane" : " takes one or two lanes");
    for (const std::string& word : part.values) {
        int lane = 0;
        if (std::string reason = parseLane(part.keyword, word, &lane); !reason.empty())
            return reason;
        for (int earlier : *lanes)
            if (earlier == lane) return part.keyword + ": lane " + word + " is named twice";
        lanes->push_back(lane);
    }
    return {};
}

// The lane is set only on success, so a refused part leaves it as it was.
std::string parseOneLane(const RowPart& part, std::optional<int>* lane) {
    std::vector<int> lanes;
    std::string reason = parseLanes(part, 1, &lanes);
    if (reason.empty()) *lane = lanes[0];
    return reason;
}

std::string parseRowPart(const RowPart& part, PlannedRow* row) {
    const std::string& key = part.keyword;
    if (key == "pigs") return parseLanes(part, 2, &row->pigLanes);
    if (key == "debris") return parseLanes(part, 2, &row->debrisLanes);
    if (key == "bone") return parseOneLane(part, &row->boneLane);
    if (key == "chest") return parseOneLane(part, &row->chestLane);
    if (key == "stone") return parseOneLane(part, &row->stoneLane);
    if (key == "boss") return parseOneLane(part, &row->smallBossLane);
    // Stays empty unless exactly one value was given, so a missing or a second value matches no
    // name below and gets the refusal.
    const std::string one = part.values.size() == 1 ? part.values[0] : "";
    if (key == "creature") {
        if (one != "left" && one != "right") return "creature comes from left or right";
        row->creatureFromRight = one == "right";
        return {};
    }
    // The position in this list is the number stored: bones 0, blood 1, charge 2. Reordering the
    // names would change which award a script asks for.
    static const char* const kAwards[] = {"bones", "blood", "charge"};
    for (int award = 0; award < 3; ++award) {
        if (one == kAwards[award]) {
            row->chestAward = award;
            return {};
        }
    }
    return "award is bones, blood or charge";
}

// row ...: the spawner's next row (PlannedRow).
std::string parseRowCommand(const std::vector<std::string>& words, ScriptCommand* command) {
    command->kind = Kind::Row;
    std::vector<RowPart> parts;
    for (const std::string& word : words) {
        if (isRowKeyword(word)) {
            for (const RowPart& part : parts)
                if (part.keyword == word) return "row names " + word + " twice";
            parts.push_back({word, {}});
        } else if (parts.empty()) {
            return "\"" + word + "\" is not a part of a row (" + kRowUsage + ")";
        } else {
            parts.back().values.push_back(word);
        }
    }
    for (const RowPart& part : parts)
        if (std::string reason = parseRowPart(part, &command->row); !reason.empty()) return reason;
    // Checked only after all parts are parsed, because the award may be written before its chest.
    if (command->row.chestAward && !command->row.chestLane) return "award needs a chest";
    return {};
}

// Returns an empty string on success, else the reason.
std::string parseLine(const std::string& line, ScriptCommand* command) {
    // A verb without arguments has no blank after it; find_first_of then returns npos and substr
    // takes the whole line, which leaves rest empty.
    std::string verb = line.substr(0, line.find_first_of(" \t"));
    std::string rest = trim(line.substr(verb.size()));
    // A text or a setting value is taken whole, blanks, quotes and '#' included.
    if (verb == "text") {
        command->kind = Kind::Text;
        command->text = rest;
        return {};
    }
    if (verb == "setting") {
        // The key is the first word and the value is the remainder of the line, inner blanks kept.
        // "setting name two words" gives the key name and the value "two words"; a key without a
        // value is accepted with an empty one.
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
    if (verb == "press") return parsePressCommand(words, command);
    if (verb == "row") return parseRowCommand(words, command);
    auto found = syntaxTable().find(verb);
    if (found == syntaxTable().end()) return "unknown command \"" + verb + "\"";
    const Syntax& syntax = found->second;
    command->kind = syntax.kind;
    for (const std::string& word : words) {
        float number = 0;
        if (!parseFloat(word, &number))
            return "\"" + word + "\" is not a number (usage: " + syntax.usage + ")";
        command->numbers.push_back(number);
    }
    if (command->numbers.size() < syntax.minNumbers || command->numbers.size() > syntax.maxNumbers)
        return std::string("usage: ") + syntax.usage;
    // Tells whether the last number is a duration. Only swipe can have five numbers, so in "swipe
    // 10 20 30 40 0.5" the 0.5 is checked as seconds, while without it the last number is the
    // coordinate 40 and no range applies. The count was checked above, so wait has its number.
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
    // Every line is counted, blank ones and comments included, so the number in a message matches
    // the one an editor shows.
    for (int number = 1; std::getline(lines, line); ++number) {
        std::string content = trim(line);
        if (content.empty() || content[0] == '#') continue;
        ScriptCommand command;
        command.line = number;
        std::string reason = parseLine(content, &command);
        if (!reason.empty()) {
            *error = fileName + ":" + std::to_string(number) + ": " + reason;
            // Commands already parsed are dropped with the refusal: the caller gets a whole script
            // or none.
            return std::nullopt;
        }
        script.commands.push_back(std::move(command));
    }
    return script;
}

std::optional<Script> loadScript(const std::string& path, std::string* error) {
    std::error_code code;
    // Opening a folder as a stream can succeed on Linux and then read nothing, which would pass
    // for an empty script. The error_code form does not throw; a missing path gives false here and
    // is reported by the open below.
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
    // For an empty file this inserts nothing and sets the fail bit on text, but str() still
    // returns an empty string, so the result is a script without commands.
    text << in.rdbuf();
    return parseScript(text.str(), path, error);
}

}  // namespace frontend
