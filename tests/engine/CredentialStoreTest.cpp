/*
 * Checks that the credential store gives secrets back byte for byte from a single owner-only file,
 * and that it refuses a file which others can read, which is damaged or which is a symbolic link.
 * Before each test the fixture points the shared writable path at a new temporary directory, where
 * the store then puts its file, and diverts the log into a list, so that a test can prove no
 * secret was logged. Both settings outlive a test, so they are put back before the directory is
 * deleted.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/CredentialStore.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace {

class CredentialStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char dir[] = "/tmp/hoof-credentials-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        m_dir = dir;
        engine::FileUtils::getInstance().setWritablePath(m_dir);
        m_oldSink = engine::setLogSink([this](const std::string& line) { m_log.push_back(line); });
    }
    void TearDown() override {
        // The installed sink captures this fixture, so it must be replaced before the fixture is
        // destroyed.
        engine::setLogSink(m_oldSink);
        engine::FileUtils::getInstance().reset();
        std::filesystem::remove_all(m_dir);
    }
    unsigned fileMode() const {
        struct stat info {};
        EXPECT_EQ(stat(engine::CredentialStore::path().c_str(), &info), 0);
        // Drops the file type bits and keeps the permissions.
        return info.st_mode & 0777;
    }
    std::string fileContent() const {
        // A file that cannot be read counts as empty.
        return engine::FileUtils::readFile(engine::CredentialStore::path()).value_or("");
    }
    void expectNotLogged(const std::string& secret) const {
        for (const auto& line : m_log)
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }

    std::string m_dir;
    std::vector<std::string> m_log;
    engine::LogSink m_oldSink;
};

TEST_F(CredentialStoreTest, StoresSecretsOwnerOnlyAndGivesThemBack) {
    auto& store = engine::CredentialStore::getInstance();
    EXPECT_FALSE(store.get("PlayerPsw").has_value());
    // The explicit length of 17 keeps the zero byte and the "zero" after it; without it the string
    // would end at "line".
    const std::string secrets[] = {"hunter2-secret", std::string("tab\tnew\nline\0zero", 17),
                                   "密码🔑", ""};
    for (const auto& secret : secrets) {
        ASSERT_TRUE(store.set("PlayerPsw", secret));
        EXPECT_EQ(store.get("PlayerPsw"), secret);
        // Checked after every store, since replacing a secret must not loosen the mode either.
        EXPECT_EQ(fileMode(), 0600u);
    }
    ASSERT_TRUE(store.set("PlayerPsw", "hunter2-secret"));
    ASSERT_TRUE(store.set("Other", "second"));
    EXPECT_EQ(store.get("PlayerPsw"), "hunter2-secret");
    // The secret must not stand in the file as plain text.
    EXPECT_EQ(fileContent().find("hunter2-secret"), std::string::npos);
    EXPECT_TRUE(store.remove("PlayerPsw"));
    EXPECT_FALSE(store.get("PlayerPsw").has_value());
    EXPECT_EQ(store.get("Other"), "second");
    // Removing an unknown name counts as success.
    EXPECT_TRUE(store.remove("never stored"));
    // Nothing but the file goes to disk: no temporary leftovers beside it.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(m_dir)) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1);
    expectNotLogged("hunter2-secret");
}

TEST_F(CredentialStoreTest, RefusesFilesOthersCanReadAndDamagedFiles) {
    auto& store = engine::CredentialStore::getInstance();
    ASSERT_TRUE(store.set("PlayerPsw", "hunter2-secret"));
    // Readable by group and others, by the group alone, by others alone: each is enough for a
    // refusal.
    for (unsigned mode : {0644u, 0640u, 0604u}) {
        ASSERT_EQ(chmod(engine::CredentialStore::path().c_str(), mode), 0);
        EXPECT_FALSE(store.get("PlayerPsw").has_value()) << std::oct << mode;
    }
    // Storing again replaces the untrusted file with a private one.
    ASSERT_TRUE(store.set("PlayerPsw", "new-secret"));
    EXPECT_EQ(fileMode(), 0600u);
    EXPECT_EQ(store.get("PlayerPsw"), "new-secret");

    // Written with mode 0600, so that only the content can be the reason for the refusal.
    ASSERT_TRUE(engine::FileUtils::writeFileAtomically(engine::CredentialStore::path(),
                                                       "PlayerPsw\tnot hex\n", 0600));
    EXPECT_FALSE(store.get("PlayerPsw").has_value());

    // A symbolic link is not followed.
    std::filesystem::remove(engine::CredentialStore::path());
    std::filesystem::create_symlink("/etc/hostname", engine::CredentialStore::path());
    EXPECT_FALSE(store.get("PlayerPsw").has_value());

    // A name with path characters and an empty name are refused on storing.
    EXPECT_FALSE(store.set("../escape", "x"));
    EXPECT_FALSE(store.set("", "x"));
    expectNotLogged("hunter2-secret");
    expectNotLogged("new-secret");
}

}  // namespace
