/*
 * Exercises engine::FileUtils against real directories: name lookup under a resource root,
 * whole-file reads, the writable directory and atomic replacement of files. The fixture points the
 * shared FileUtils instance at a fresh temporary directory before a test and resets it afterwards,
 * since that instance outlives the fixture. The write tests call static functions with full paths,
 * so they do not depend on either root. Crashes are imitated by a hook that stops a write at a
 * chosen stage, and the tests then look at what is left on disk.
 */
#include "engine/FileUtils.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "ServicesTestUtil.h"

using engine::FileUtils;
using servicestest::readFile;
using servicestest::TempDir;
using servicestest::writeFile;

namespace {

class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override { files.setResourceRoot(dir.path() + "res"); }
    void TearDown() override {
        // The hook is shared by the whole class, so one left installed by a test that stopped
        // early would make later writes fail.
        FileUtils::setWriteInterruptHookForTesting(nullptr);
        files.reset();
    }
    // Destroyed after TearDown has run, so FileUtils has left this directory before it is deleted.
    TempDir dir;
    FileUtils& files = FileUtils::getInstance();
};

TEST_F(FileUtilsTest, DefaultResourceRootComesFromTheEnvironment) {
    const char* assets = std::getenv("HOOF_ASSETS");
    ASSERT_NE(assets, nullptr) << "the test environment sets HOOF_ASSETS";
    // Drops the root that SetUp installed, so the default is worked out afresh.
    files.reset();
    std::string expected = assets;
    if (expected.back() != '/') expected += '/';
    EXPECT_EQ(files.getResourceRoot(), expected);
}

TEST_F(FileUtilsTest, ResolvesNamesAgainstTheResourceRoot) {
    EXPECT_EQ(files.getResourceRoot(), dir.path() + "res/");
    EXPECT_EQ(files.fullPathForFilename("Music/btn.wav"), dir.path() + "res/Music/btn.wav");
    EXPECT_EQ(files.fullPathForFilename("/etc/hostname"), "/etc/hostname");
}

TEST_F(FileUtilsTest, ReadsWholeFilesByteForByteAndReportsMissingOnes) {
    std::filesystem::create_directories(dir.path() + "res/Data");
    // The explicit length keeps the NUL byte inside the string; without it the text would stop at
    // the closing brace.
    const std::string bytes("{\"a\":\"\xe4\xb8\xad\"}\0tail\r\n", 16);
    writeFile(dir.path() + "res/Data/x.json", bytes);

    EXPECT_TRUE(files.isFileExist("Data/x.json"));
    EXPECT_EQ(files.getStringFromFile("Data/x.json"), bytes);

    // Missing, a directory and the empty name are all "no such file".
    for (const char* name : {"Data/missing.json", "Data", ""}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(files.isFileExist(name));
        EXPECT_EQ(files.getStringFromFile(name), std::nullopt);
    }
    writeFile(dir.path() + "res/empty", "");
    // An empty file yields an empty string, which is distinct from the nullopt of a missing one.
    EXPECT_EQ(files.getStringFromFile("empty"), std::string());
}

TEST_F(FileUtilsTest, WritablePathIsCreatedAndEndsWithSlash) {
    files.setWritablePath(dir.path() + "data/deeper");
    EXPECT_EQ(files.getWritablePath(), dir.path() + "data/deeper/");
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() + "data/deeper"));

    // An empty directory name is refused rather than taken as "/".
    servicestest::LogCapture log;
    files.setWritablePath("");
    files.setResourceRoot("");
    EXPECT_EQ(files.getWritablePath(), dir.path() + "data/deeper/");
    EXPECT_EQ(files.getResourceRoot(), dir.path() + "res/");
    EXPECT_EQ(log.countContaining("refused"), 2u);
}

TEST_F(FileUtilsTest, DefaultWritablePathFollowsXdgDataHome) {
    const char* old = std::getenv("XDG_DATA_HOME");
    // Copied because a later setenv may invalidate the pointer from getenv; after that, old serves
    // just to tell set from unset.
    std::string saved = old ? old : "";
    ::setenv("XDG_DATA_HOME", (dir.path() + "xdg").c_str(), 1);
    files.reset();
    EXPECT_EQ(files.getWritablePath(), dir.path() + "xdg/hoofcharge/");
    if (old) {
        ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    } else {
        ::unsetenv("XDG_DATA_HOME");
    }
}

TEST_F(FileUtilsTest, AtomicWriteReplacesTheFileAndLeavesNoTemporaryBehind) {
    const std::string path = dir.path() + "sub/settings.json";
    // The first write also has to create the directory sub; the second replaces an existing file.
    ASSERT_TRUE(FileUtils::writeFileAtomically(path, "first"));
    ASSERT_TRUE(FileUtils::writeFileAtomically(path, std::string("sec\0ond", 7)));
    EXPECT_EQ(readFile(path), std::string("sec\0ond", 7));
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator(dir.path() + "sub")) {
        ++entries;
    }
    EXPECT_EQ(entries, 1u);
}

TEST_F(FileUtilsTest, AtomicWriteHonoursRestrictivePermissions) {
    const std::string path = dir.path() + "secret";
    ASSERT_TRUE(FileUtils::writeFileAtomically(path, "x", 0600));
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask strips the file type bits, so a regular file's 0100600 compares as 0600.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(FileUtilsTest, AtomicWriteFailureLeavesTheOldFileIntact) {
    // A directory standing where the file should be cannot be replaced by a file.
    std::filesystem::create_directories(dir.path() + "blocked");
    servicestest::LogCapture log;
    EXPECT_FALSE(FileUtils::writeFileAtomically(dir.path() + "blocked", "x"));
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() + "blocked"));
    // A parent that is a file cannot be created as a directory.
    writeFile(dir.path() + "plain", "keep");
    EXPECT_FALSE(FileUtils::writeFileAtomically(dir.path() + "plain/child", "x"));
    EXPECT_EQ(readFile(dir.path() + "plain"), "keep");
    // The path ends with a slash, so it names the directory itself and has no file name.
    EXPECT_FALSE(FileUtils::writeFileAtomically(dir.path(), "x"));
    EXPECT_GE(log.lines().size(), 3u);
}

// A process killed at any point of the write leaves the previous content readable.
TEST_F(FileUtilsTest, InterruptedWriteAtEveryStageKeepsThePreviousFile) {
    using Stage = FileUtils::WriteStage;
    // Static so that the hook lambda can read it without a capture.
    static Stage s_stopAt;
    const std::string path = dir.path() + "file.json";
    for (Stage stage :
         {Stage::TempOpened, Stage::HalfWritten, Stage::Synced, Stage::BeforeRename}) {
        SCOPED_TRACE(static_cast<int>(stage));
        // Puts the old content back over whatever the previous round left, so the stages start
        // alike.
        ASSERT_TRUE(FileUtils::writeFileAtomically(path, "{\"old\":true}"));
        s_stopAt = stage;
        FileUtils::setWriteInterruptHookForTesting([](Stage now) { return now == s_stopAt; });
        EXPECT_FALSE(FileUtils::writeFileAtomically(path, "{\"new\":true, \"longer\": 1}"));
        FileUtils::setWriteInterruptHookForTesting(nullptr);
        EXPECT_EQ(readFile(path), "{\"old\":true}");
    }
    // Stray temporaries from the "crashes" do not get in the way of the next write.
    EXPECT_TRUE(FileUtils::writeFileAtomically(path, "after"));
    EXPECT_EQ(readFile(path), "after");
}

}  // namespace
