// The floors of Classes/ and their arrows, checked on every include of the source tree:
// each folder of Classes/ includes only its own floor and those below (ARCHITECTURE.md
// has the table), always by folder; jni.h reaches only the platform bridge's own sources;
// the engine includes no game code; app/, tests/, bench/ and fuzz/ include Classes headers
// by folder. A violation names the file and the line. The rule itself is checked first on a
// table of cases, wrong includes among them.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The top of Classes/ (GameApplication) is a floor of its own; its key is this name.
const std::string kTop = "GameApplication";

// Floor -> the floors it may include. Keep in step with ARCHITECTURE.md.
const std::map<std::string, std::set<std::string>>& floors() {
    static const std::set<std::string> below_run = {"frame", "platform", "persistence", "net"};
    static const std::map<std::string, std::set<std::string>> table = [] {
        std::map<std::string, std::set<std::string>> t;
        t["frame"] = {"frame"};
        t["platform"] = {"frame", "platform"};
        t["persistence"] = {"frame", "platform", "persistence"};
        t["net"] = below_run;
        std::set<std::string> run = below_run;
        run.insert({"run", "road", "levelend"});
        t["run"] = t["road"] = t["levelend"] = run;
        std::set<std::string> screens = run;
        screens.insert({"menus", "accounts"});
        t["menus"] = t["accounts"] = screens;
        std::set<std::string> editor = below_run;
        editor.insert("editor");
        t["editor"] = editor;
        std::set<std::string> top = screens;
        top.insert({"editor", kTop});
        t[kTop] = top;
        return t;
    }();
    return table;
}

// Sources that see jni.h: the bridge's own.
const std::set<std::string> kJniSources = {"Classes/platform/JniJavaSide.cpp",
                                           "Classes/platform/JavaStrings.cpp"};
// A bare include allowed by name: MD5.cpp is compiled by the server as well, whose include
// path is the digest's own folder.
const std::set<std::pair<std::string, std::string>> kBareIncludes = {
    {"Classes/persistence/MD5.cpp", "MD5.h"}};

struct Include {
    int line;
    bool angled;
    std::string target;
};

std::vector<Include> includesOf(const std::string& text) {
    static const std::regex directive(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::vector<Include> found;
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        std::smatch match;
        if (std::regex_search(line, match, directive))
            found.push_back({number, match[1] == "<", match[2]});
    }
    return found;
}

// The first folder of a path ("frame" of "frame/GameGlobal.h"); "" without one.
std::string firstFolder(const std::string& path) {
    const std::size_t slash = path.find('/');
    return slash == std::string::npos ? "" : path.substr(0, slash);
}

std::string listed(const std::set<std::string>& names) {
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : " ") + name;
    return text;
}

// The floor a quoted include names inside Classes/, or nothing when it names none.
std::optional<std::string> floorOf(const std::string& target) {
    if (target == kTop + ".h") return kTop;
    const std::string folder = firstFolder(target);
    if (floors().count(folder)) return folder;
    return std::nullopt;
}

// What is wrong with one include of `file` (a path from the project root); nothing when
// it keeps the rules. `classesHeaders`: the names of the headers in Classes' folders.
std::optional<std::string> violation(const std::string& file, const Include& include,
                                     const std::set<std::string>& classesHeaders) {
    const std::string area = firstFolder(file);
    if (include.angled) {
        if (include.target != "jni.h" || kJniSources.count(file) ||
            file.rfind("tests/jni/", 0) == 0)
            return std::nullopt;
        return "jni.h belongs to the platform bridge's sources (" + listed(kJniSources) + ")";
    }
    const std::optional<std::string> target = floorOf(include.target);
    if (area == "engine") {
        if (target) return "the engine includes no game code";
        return std::nullopt;
    }
    if (area != "Classes") {
        // The server's tests and its fuzz target build against the server's include path,
        // which holds MD5.h.
        if (file.rfind("tests/server/", 0) == 0 || file == "fuzz/ServerRequestsFuzz.cpp")
            return std::nullopt;
        if (!target && include.target.find('/') == std::string::npos &&
            classesHeaders.count(include.target))
            return "a Classes header is included by its folder (\"<folder>/" + include.target +
                   "\")";
        return std::nullopt;
    }
    const std::string inside = file.substr(std::string("Classes/").size());
    const std::string from = inside.find('/') == std::string::npos ? kTop : firstFolder(inside);
    if (!floors().count(from)) return "Classes/" + from + " is not a floor (ARCHITECTURE.md)";
    if (firstFolder(include.target) == "engine") return std::nullopt;
    if (!target) {
        if (kBareIncludes.count({file, include.target})) return std::nullopt;
        return "include by folder from Classes/ (\"frame/GameGlobal.h\")";
    }
    const std::set<std::string>& allowed = floors().at(from);
    if (allowed.count(*target)) return std::nullopt;
    return from + " may not include " + *target + " (" + from + " includes " + listed(allowed) +
           ")";
}

// Every include of the tree under `root` against the rules: "file:line: ..." each.
std::vector<std::string> checkTree(const fs::path& root) {
    std::set<std::string> classesHeaders;
    for (const auto& entry : fs::recursive_directory_iterator(root / "Classes")) {
        const fs::path relative = fs::relative(entry.path(), root / "Classes");
        if (entry.path().extension() == ".h" && relative.has_parent_path())
            classesHeaders.insert(entry.path().filename().string());
    }
    std::vector<std::string> problems;
    for (const char* area : {"Classes", "engine", "app", "tests", "bench", "fuzz"}) {
        if (!fs::exists(root / area)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / area)) {
            const std::string extension = entry.path().extension().string();
            if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) continue;
            const std::string file = fs::relative(entry.path(), root).generic_string();
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            for (const Include& include : includesOf(text.str())) {
                if (auto why = violation(file, include, classesHeaders)) {
                    problems.push_back(file + ":" + std::to_string(include.line) + ": #include " +
                                       (include.angled ? "<" : "\"") + include.target +
                                       (include.angled ? ">" : "\"") + ": " + *why);
                }
            }
        }
    }
    return problems;
}

}  // namespace

TEST(IncludeCheckTest, TheRuleAllowsTheArrowsAndNamesEveryOtherInclude) {
    const std::set<std::string> headers = {"GameGlobal.h", "Http.h", "MsgBox.h", "MD5.h"};
    struct Case {
        const char* file;
        const char* line;
        bool allowed;
    };
    const Case cases[] = {
        {"Classes/frame/MsgBox.cpp", "#include \"frame/MsgBox.h\"", true},
        {"Classes/frame/MsgBox.cpp", "#include \"engine/ModalLayer.h\"", true},
        {"Classes/frame/MsgBox.cpp", "#include \"net/Http.h\"", false},
        {"Classes/frame/MsgBox.cpp", "#include \"platform/TheThirdParty.h\"", false},
        {"Classes/persistence/WRFileUtils.cpp", "#include \"platform/TheThirdParty.h\"", true},
        {"Classes/persistence/LocalData.cpp", "#include \"net/Http.h\"", false},
        {"Classes/net/Http.cpp", "#include \"menus/GameLogin.h\"", false},
        {"Classes/run/GameScene.cpp", "#include \"levelend/GameOver.h\"", true},
        {"Classes/levelend/GameFaile.cpp", "#include \"road/ClassPig.h\"", true},
        {"Classes/run/GameScene.cpp", "#include \"menus/ChooseLayer.h\"", false},
        {"Classes/menus/ChooseLayer.cpp", "#include \"accounts/FirstPage.h\"", true},
        {"Classes/accounts/FirstPage.cpp", "#include \"run/GameScene.h\"", true},
        {"Classes/menus/ChooseLayer.cpp", "#include \"editor/UIedit.h\"", false},
        {"Classes/editor/UIedit.cpp", "#include \"net/Http.h\"", true},
        {"Classes/editor/UIedit.cpp", "#include \"run/GameScene.h\"", false},
        {"Classes/editor/UIedit.cpp", "#include \"menus/GameLogin.h\"", false},
        {"Classes/GameApplication.cpp", "#include \"editor/UIedit.h\"", true},
        {"Classes/GameApplication.cpp", "#include \"GameApplication.h\"", true},
        {"Classes/menus/StartScreen.cpp", "#include \"GameApplication.h\"", false},
        {"Classes/frame/MsgBox.cpp", "#include \"MsgBox.h\"", false},
        {"Classes/persistence/MD5.cpp", "#include \"MD5.h\"", true},
        {"Classes/persistence/DataHide.cpp", "#include \"MD5.h\"", false},
        {"Classes/util/Thing.cpp", "#include \"frame/MsgBox.h\"", false},
        {"Classes/frame/UiTools.h", "#include <jni.h>", false},
        {"Classes/platform/TheThirdParty.h", "#include <jni.h>", false},
        {"Classes/platform/JniJavaSide.cpp", "#include <jni.h>", true},
        {"Classes/frame/MsgBox.cpp", "#include <string>", true},
        {"tests/jni/PlatformBridgeTest.cpp", "#include <jni.h>", true},
        {"app/main.cpp", "#include <jni.h>", false},
        {"engine/src/core/Node.cpp", "#include \"frame/GameGlobal.h\"", false},
        {"engine/src/core/Node.cpp", "#include \"engine/Node.h\"", true},
        {"app/frontend/Dump.cpp", "#include \"GameGlobal.h\"", false},
        {"app/frontend/Dump.cpp", "#include \"frame/GameGlobal.h\"", true},
        {"tests/game/frame/GameLoginTest.cpp", "#include \"FrameFixture.h\"", true},
        {"tests/game/frame/GameLoginTest.cpp", "#include \"GameApplication.h\"", true},
        {"tests/game/http/HttpChannelTest.cpp", "  #  include \"Http.h\"  // bare", false},
        {"tests/server/ServerFixture.cpp", "#include \"MD5.h\"", true},
        {"fuzz/ServerRequestsFuzz.cpp", "#include \"MD5.h\"", true},
        {"fuzz/FormCodecFuzz.cpp", "#include \"MD5.h\"", false},
        {"fuzz/SaveStoreFuzz.cpp", "#include \"persistence/LocalData.h\"", true},
        {"fuzz/SaveStoreFuzz.cpp", "#include \"GameGlobal.h\"", false},
        {"fuzz/SaveStoreFuzz.cpp", "#include <jni.h>", false},
    };
    for (const Case& c : cases) {
        const std::vector<Include> includes = includesOf(c.line);
        ASSERT_EQ(includes.size(), 1u) << c.line;
        EXPECT_EQ(!violation(c.file, includes[0], headers).has_value(), c.allowed)
            << c.file << ": " << c.line;
    }
}

TEST(IncludeCheckTest, AViolationNamesItsFileAndLine) {
    const fs::path root =
        fs::temp_directory_path() / ("hoof-include-check-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "Classes/frame");
    fs::create_directories(root / "Classes/net");
    std::ofstream(root / "Classes/net/Http.h") << "#pragma once\n";
    std::ofstream(root / "Classes/frame/MsgBox.cpp")
        << "#include \"frame/MsgBox.h\"\n\n#include <string>\n#include \"net/Http.h\"\n";
    EXPECT_EQ(checkTree(root),
              std::vector<std::string>{"Classes/frame/MsgBox.cpp:4: #include \"net/Http.h\": "
                                       "frame may not include net (frame includes frame)"});
    fs::remove_all(root);
}

TEST(IncludeCheckTest, TheSourceTreeKeepsTheFloors) {
    const char* source = std::getenv("HOOF_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    std::string report;
    for (const std::string& problem : checkTree(source))
        report += problem + "\n";
    EXPECT_EQ(report, "") << "includes against the floors (ARCHITECTURE.md):\n" << report;
}
