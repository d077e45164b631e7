// The automation script parser: every command's shape, comments, and errors that name
// their line.

#include <gtest/gtest.h>

#include "frontend/Options.h"
#include "frontend/Script.h"

using frontend::parseScript;
using Kind = frontend::ScriptCommand::Kind;

// Feeds script text and command lines to the two parsers and checks what they make of them,
// without starting a game. parseScript gives a list of commands, each with its kind, its line and
// whichever of numbers, text, value, query or row it fills; on bad input it gives nothing and puts
// the reason in the error string. parseOptions follows the same pattern for argv. Most tests run a
// table of cases through one loop, asserting that a result exists before looking inside it.
TEST(ScriptTest, ParsesEveryCommand) {
    std::string error;
    auto script = parseScript(
        "# a comment\n"
        "wait 1.5\n"
        "tap 240 450   # trailing comment\n"
        "swipe 240 300 400 300\n"
        "swipe 1 2 3 4 0.25\n"
        "down 1 2\nmove 3 4\nup 5 6\n"
        "back\n"
        "text 13800138000 # kept whole\n"
        "setting IsTurnOnMusic false\n"
        "setting PlayerAcc 林间 客\n"
        "\n"
        "screenshot shot.png\n"
        "dump state.json\n"
        "quit\n",
        "s", &error);
    ASSERT_TRUE(script) << error;
    const auto& c = script->commands;
    // Sixteen lines less the comment and the blank one: neither makes a command.
    ASSERT_EQ(c.size(), 14u);
    EXPECT_EQ(c[0].kind, Kind::Wait);
    EXPECT_FLOAT_EQ(c[0].numbers[0], 1.5f);
    EXPECT_EQ(c[0].line, 2);
    // The trailing comment is dropped here, whereas text, checked further down, keeps its # as
    // part of what is typed.
    EXPECT_EQ(c[1].numbers, (std::vector<float>{240, 450}));
    EXPECT_EQ(c[2].numbers.size(), 4u);
    // The optional fifth number is the swipe's length in seconds.
    EXPECT_EQ(c[3].numbers.size(), 5u);
    EXPECT_EQ(c[4].kind, Kind::Down);
    EXPECT_EQ(c[6].kind, Kind::Up);
    EXPECT_EQ(c[7].kind, Kind::Back);
    EXPECT_EQ(c[8].text, "13800138000 # kept whole");
    // A setting's key goes to text and the rest of the line to value, so a value may hold a blank,
    // as the next setting's does.
    EXPECT_EQ(c[9].text, "IsTurnOnMusic");
    EXPECT_EQ(c[9].value, "false");
    EXPECT_EQ(c[10].value, "林间 客");
    EXPECT_EQ(c[11].text, "shot.png");
    EXPECT_EQ(c[12].kind, Kind::Dump);
    EXPECT_EQ(c[13].kind, Kind::Quit);
}

TEST(ScriptTest, RepliesTakesAnOptionalLimit) {
    std::string error;
    auto script = parseScript("replies\nreplies 2.5\n", "s", &error);
    ASSERT_TRUE(script) << error;
    ASSERT_EQ(script->commands.size(), 2u);
    EXPECT_EQ(script->commands[0].kind, Kind::Replies);
    // No limit leaves the list empty, so whoever runs the command can tell "not given" from a
    // limit of 0.
    EXPECT_TRUE(script->commands[0].numbers.empty());
    EXPECT_EQ(script->commands[1].numbers, (std::vector<float>{2.5f}));
}

TEST(ScriptTest, ErrorsNameTheLine) {
    struct Case {
        const char* source;
        const char* expected;
    } cases[] = {
        {"wait\n", "s:1: usage: wait SECONDS"},
        {"wait 1\nfly 2 3\n", "s:2: unknown command \"fly\""},
        {"\n\ntap 1 x\n", "s:3: \"x\" is not a number"},
        {"swipe 1 2 3\n", "s:1: usage: swipe"},
        {"wait -1\n", "s:1: seconds must not be negative"},
        {"wait 1e30\n", "s:1: seconds must be at most 1000000"},
        {"swipe 1 2 3 4 2e6\n", "s:1: seconds must be at most"},
        {"setting\n", "s:1: usage: setting KEY VALUE"},
        {"screenshot\n", "s:1: usage: screenshot FILE"},
        {"back 3\n", "s:1: usage: back"},
        {"screenshot a b.png\n", "s:1: usage: screenshot FILE.png (quote"},
        {"screenshot \"a b.png\n", "s:1: a \" quote is not closed"},
        {"screenshot shot.jpg\n", "s:1: screenshots are PNG: \"shot.jpg\""},
        {"dump\n", "s:1: usage: dump FILE"},
        {"key jump\n", "s:1: usage: key left|right|action|pause"},
        {"key\n", "s:1: usage: key"},
        {"replies 1 2\n", "s:1: usage: replies [SECONDS]"},
        {"replies -3\n", "s:1: seconds must not be negative"},
        {"press\n", "s:1: usage: press [type T] [tag N] [picture P] [text S]"},
        {"press tag\n", "s:1: usage: press"},
        {"press tag three\n", "s:1: tag \"three\" is not a number"},
        {"press colour red\n", "s:1: \"colour\" is not type, tag, picture or text"},
        {"press tag 1 tag 2\n", "s:1: press names tag twice"},
        {"press text \"open\n", "s:1: a \" quote is not closed"},
        {"row pigs\n", "s:1: pigs takes one or two lanes"},
        {"row pigs 1 2 3\n", "s:1: pigs takes one or two lanes"},
        {"row pigs 2 2\n", "s:1: pigs: lane 2 is named twice"},
        {"row bone 5\n", "s:1: bone: lane \"5\" is not 0-4"},
        {"row bone 1 2\n", "s:1: bone takes one lane"},
        {"row debris -1\n", "s:1: debris: lane \"-1\" is not 0-4"},
        {"row 3 pigs 1\n", "s:1: \"3\" is not a part of a row"},
        {"row bone 1 bone 2\n", "s:1: row names bone twice"},
        {"row award blood\n", "s:1: award needs a chest"},
        {"row chest 1 award gold\n", "s:1: award is bones, blood or charge"},
        {"row creature up\n", "s:1: creature comes from left or right"},
    };
    for (const Case& c : cases) {
        // A new string for each case, so a message left by the case before cannot satisfy this
        // one.
        std::string error;
        EXPECT_FALSE(parseScript(c.source, "s", &error)) << c.source;
        // Searching backwards from position 0 can match at the start alone, which makes this a
        // prefix test.
        EXPECT_EQ(error.rfind(c.expected, 0), 0u) << "got: " << error;
    }
}

TEST(ScriptTest, PressNamesTheNodeAsTheDumpShowsIt) {
    using std::nullopt;
    // An empty optional means the script did not name that property, and the parser must leave it
    // unset: a tag of -1 is a value a script may ask for, not a mark for "no tag".
    struct Case {
        const char* source;
        std::optional<std::string> type;
        std::optional<int> tag;
        std::optional<std::string> picture;
        std::optional<std::string> text;
        const char* described;
    } cases[] = {
        {"press text \"开始 游戏\"", nullopt, nullopt, nullopt, "开始 游戏", "text \"开始 游戏\""},
        {"press tag 12", nullopt, 12, nullopt, nullopt, "tag 12"},
        {"press picture FirstPage/start.png", nullopt, nullopt, "FirstPage/start.png", nullopt,
         "picture FirstPage/start.png"},
        {"press tag -1 type ControlButton # a comment", "ControlButton", -1, nullopt, nullopt,
         "type ControlButton tag -1"},
    };
    for (const Case& c : cases) {
        std::string error;
        auto script = parseScript(c.source, "s", &error);
        ASSERT_TRUE(script) << c.source << ": " << error;
        // at() throws on an empty list, so a script that parsed to no command fails instead of
        // reading past the end.
        const frontend::ScriptCommand& command = script->commands.at(0);
        EXPECT_EQ(command.kind, Kind::Press);
        EXPECT_EQ(command.query.type, c.type) << c.source;
        EXPECT_EQ(command.query.tag, c.tag) << c.source;
        EXPECT_EQ(command.query.picture, c.picture) << c.source;
        EXPECT_EQ(command.query.text, c.text) << c.source;
        // The description has its own order, type before tag, whatever order the script used: "tag
        // -1 type ControlButton" comes back as "type ControlButton tag -1".
        EXPECT_EQ(command.query.describe(), c.described);
    }
}

TEST(ScriptTest, RowPlansEveryPartOfTheSpawnersNextRow) {
    std::string error;
    auto script = parseScript(
        "row pigs 0 4 bone 2 debris 1 3 chest 3 award charge stone 2 boss 1 creature right\n"
        "row\n"
        "row creature left chest 0\n",
        "s", &error);
    ASSERT_TRUE(script) << error;
    ASSERT_EQ(script->commands.size(), 3u);
    // Different parts may share a lane: bone and stone both take 2 here, and the small boss stands
    // in debris lane 1. A lane is refused as a duplicate within one part, as "pigs 2 2" is in the
    // error table.
    const PlannedRow& full = script->commands[0].row;
    EXPECT_EQ(script->commands[0].kind, Kind::Row);
    EXPECT_EQ(full.pigLanes, (std::vector<int>{0, 4}));
    EXPECT_EQ(full.debrisLanes, (std::vector<int>{1, 3}));
    EXPECT_EQ(full.boneLane, 2);
    EXPECT_EQ(full.chestLane, 3);
    // Awards are stored as numbers; charge, the third of bones, blood and charge, is 2 counting
    // from 0.
    EXPECT_EQ(full.chestAward, 2);
    EXPECT_EQ(full.stoneLane, 2);
    EXPECT_EQ(full.smallBossLane, 1);
    EXPECT_EQ(full.creatureFromRight, true);
    // A bare "row" is valid and plans a row with nothing on it, which is not the same as having no
    // row command.
    const PlannedRow& empty = script->commands[1].row;
    EXPECT_TRUE(empty.pigLanes.empty() && empty.debrisLanes.empty());
    EXPECT_FALSE(empty.boneLane || empty.chestLane || empty.stoneLane || empty.smallBossLane ||
                 empty.creatureFromRight);
    // Left is stored as false, the counterpart of the true that "creature right" gave above.
    EXPECT_EQ(script->commands[2].row.creatureFromRight, false);
    EXPECT_FALSE(script->commands[2].row.chestAward) << "the panel draws it";
}

TEST(ScriptTest, FileNamesMayBeQuoted) {
    // Quoting works much as in a shell. Neighbouring quoted pieces join, so 'it''s.png' becomes
    // its.png; a backslash keeps a double quote inside double quotes; and a # within quotes
    // belongs to the name, while one after a blank starts a comment.
    struct Case {
        const char* source;
        const char* file;
    } cases[] = {
        {"screenshot \"my shots/a.png\"\n", "my shots/a.png"},
        {"screenshot 'it''s.png'\n", "its.png"},
        {"dump \"say \\\"hi\\\".json\" # comment\n", "say \"hi\".json"},
        {"dump '#1 state.json'\n", "#1 state.json"},
        {"dump plain.json # comment\n", "plain.json"},
    };
    for (const Case& c : cases) {
        std::string error;
        auto script = parseScript(c.source, "s", &error);
        ASSERT_TRUE(script) << c.source << ": " << error;
        ASSERT_EQ(script->commands.size(), 1u);
        EXPECT_EQ(script->commands[0].text, c.file) << c.source;
    }
}

TEST(OptionsTest, ParsesAndRefuses) {
    const char* good[] = {"hoofcharge", "--headless", "--frame-size", "720x1280", "--seed", "3",
                          "--frames",   "2",          "--dump",       "d.json"};
    std::string error;
    // The first argument must equal the number of entries: these arrays lack the null that ends a
    // real argv. The cast is there because the parser takes main's char** type, while the entries
    // are string literals, which must not be written to.
    auto options = frontend::parseOptions(10, const_cast<char**>(good), &error);
    ASSERT_TRUE(options) << error;
    EXPECT_TRUE(options->headless);
    EXPECT_EQ(options->frameWidth, 720);
    EXPECT_EQ(options->frameHeight, 1280);
    EXPECT_EQ(*options->seed, 3u);
    EXPECT_EQ(*options->frames, 2);
    EXPECT_EQ(options->dumpFile, "d.json");

    const char* level[] = {"hoofcharge", "--level", "25"};
    ASSERT_TRUE(frontend::parseOptions(3, const_cast<char**>(level), &error)) << error;
    // Parsed a second time because the assertion above threw its result away; having passed, it
    // makes the dereference valid.
    EXPECT_EQ(*frontend::parseOptions(3, const_cast<char**>(level), &error)->level, 25);

    // Values a loose number parser would let through: "2x" starts with a digit, "1.5" would cut
    // down to 1, "-1" could wrap round to a huge unsigned seed, and "inf" reads as a
    // floating-point number. Levels 0 and 26 sit on either side of the range.
    const char* bad[][3] = {
        {"hoofcharge", "--frame-size", "720"}, {"hoofcharge", "--level", "0"},
        {"hoofcharge", "--level", "26"},       {"hoofcharge", "--level", "2x"},
        {"hoofcharge", "--frames", "-1"},      {"hoofcharge", "--window-scale", "0"},
        {"hoofcharge", "--bogus", "1"},        {"hoofcharge", "--seed", "-1"},
        {"hoofcharge", "--level", "1.5"},      {"hoofcharge", "--window-scale", "inf"}};
    for (auto& argv : bad) {
        EXPECT_FALSE(frontend::parseOptions(3, const_cast<char**>(argv), &error)) << argv[1];
        // The message must name the option at fault, though its wording is left open.
        EXPECT_NE(error.find(argv[1]), std::string::npos) << error;
    }
    // The option is the last argument, so the parser has to stop at the count and not read a value
    // beyond it.
    const char* missing[] = {"hoofcharge", "--dump"};
    EXPECT_FALSE(frontend::parseOptions(2, const_cast<char**>(missing), &error));
    EXPECT_EQ(error, "--dump needs a value");

    // A repeated option takes its last value, as it always did.
    const char* twice[] = {"hoofcharge", "--level", "3", "--level", "5"};
    ASSERT_TRUE(frontend::parseOptions(5, const_cast<char**>(twice), &error)) << error;
    // Unlike press and row in a script, where naming a part twice is an error, the later value
    // replaces the earlier: 3, then 5, gives 5.
    EXPECT_EQ(*frontend::parseOptions(5, const_cast<char**>(twice), &error)->level, 5);
}
