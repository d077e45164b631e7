// The command line parser: a value option followed by another option is told it needs a
// value (it never takes the option's name as its value), and what is taken.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Process.h"
#include "frontend/Options.h"

namespace {

// Parses `args` (without the program name); the reason in *error when refused.
std::optional<frontend::Options> parse(const std::vector<std::string>& args, std::string* error) {
    std::vector<std::string> words = {"hoofcharge"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    return frontend::parseOptions(static_cast<int>(argv.size()), argv.data(), error);
}

}  // namespace

TEST(OptionsTest, AValueOptionFollowedByAnOptionNeedsAValue) {
    struct Case {
        std::vector<std::string> args;
        const char* reason;  // the whole reason, or its start when `prefix`
        bool prefix;
    } cases[] = {
        {{"--level", "--data-dir", "X"},
         "--level needs a value (the next argument, \"--data-dir\", is an option)",
         false},
        {{"--data-dir", "--frames", "3", "--headless"}, "--data-dir needs a value", true},
        {{"--headless", "--frames", "--dump", "d.json"}, "--frames needs a value", true},
        {{"--screenshot", "-h"}, "--screenshot needs a value", true},
        {{"--options", "--headless"}, "--options needs a value", true},
        {{"--server", "--unknown"}, "--server needs a value", true},
        {{"--level"}, "--level needs a value", false},
        {{"--headless", "--frames", "1", "--dump"}, "--dump needs a value", false},
        // Not an option: the value's own check speaks.
        {{"--seed", "-1"}, "--seed wants a non-negative integer, not \"-1\"", false},
        {{"--level=--data-dir"}, "--level wants a level from 1 to 25, not \"--data-dir\"", false},
        {{"--level", "6", "--bogus"}, "unknown option \"--bogus\"", false},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(parse(c.args, &error)) << c.args[0];
        if (c.prefix)
            EXPECT_EQ(error.rfind(c.reason, 0), 0u) << error;
        else
            EXPECT_EQ(error, c.reason);
    }
}

TEST(OptionsTest, ValuesThatLookLikeNoOptionAreTaken) {
    struct Case {
        std::vector<std::string> args;
        std::string dataDir;
        std::optional<int> level;
    } cases[] = {
        {{"--headless", "--frames", "1", "--data-dir", "-"}, "-", std::nullopt},
        {{"--headless", "--frames", "1", "--data-dir", "-x"}, "-x", std::nullopt},
        {{"--headless", "--frames", "1", "--data-dir=--odd"}, "--odd", std::nullopt},
        {{"--level", "7", "--data-dir", "d"}, "d", 7},
        // After "--" nothing is read as an option's value any more.
        {{"--level", "3", "--"}, "", 3},
    };
    for (const Case& c : cases) {
        std::string error;
        auto options = parse(c.args, &error);
        ASSERT_TRUE(options) << c.args.back() << ": " << error;
        EXPECT_EQ(options->dataDir, c.dataDir);
        EXPECT_EQ(options->level, c.level);
    }
}

// Every refusal the program prints, whatever refused it, starts with the same prefix.
TEST(OptionsTest, EveryRefusalStartsWithOnePrefix) {
    const std::string dir =
        ::testing::TempDir() + "hoofcharge-options-" + std::to_string(::getpid());
    std::vector<std::vector<std::string>> cases = {
        {"--level", "--data-dir", dir},
        {"--bogus"},
        {"--headless"},
        {"--headless", "--data-dir", dir, "--script", dir + "/missing.script"},
        {"--headless", "--data-dir", dir, "--frames", "1", "--config", dir + "/missing.conf"},
        {"--headless", "--data-dir", dir, "--frames", "1", "--assets", dir + "/none"},
    };
    for (const auto& args : cases) {
        auto result = testsupport::runProgram(testsupport::binDir() + "/hoofcharge", args);
        EXPECT_EQ(result.exitCode, 2) << args[0] << "\n" << result.output;
        EXPECT_EQ(result.output.rfind("hoofcharge: error: ", 0), 0u) << result.output;
    }
    std::filesystem::remove_all(dir);
}
