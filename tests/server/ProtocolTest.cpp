// What the server does with requests it cannot take (size, form, path, method), that its
// data survives a restart in WAL mode, and the executable's command line and config file.

#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "FormCodec.h"
#include "ServerFixture.h"

namespace servertest {
namespace {

// Exercises the server at three levels: HTTP requests against the fixture's running instance,
// direct calls to the form and settings parsers, and the built executable as a child process.
// Fixture tests share the server, its database and m_settings; some stop it, inspect or change the
// stored data, and start it again with the same settings. The plain tests skip themselves under
// PostgreSQL. Those that run the executable need a fixed order: write the config, start the
// process, learn its port, send requests, stop it with SIGTERM, and only then judge the exit code
// and log.
class ProtocolTest : public ServerTest {};

TEST_F(ProtocolTest, BadRequestsGetAClear4xxAndTheServerGoesOn) {
    Client c;
    // The prefix is 20 bytes, so the body comes to 9020. The same text goes out once with a plain
    // post and once chunked, because a chunked request announces no total length to check up
    // front.
    const std::string big = "acc=13600000001&psw=" + std::string(9000, 'x');
    struct Case {
        const char* what;
        Reply reply;
        long status;
    };
    // The requests are sent while this table is being built, in list order and over one client.
    // The loop below only looks at replies already received, so a failed check does not stop later
    // requests from being sent.
    const Case cases[] = {
        {"body over the limit", c.post(url("/pig/login.json"), big), 413},
        {"chunked body over the limit", c.postChunked(url("/pig/login.json"), big), 413},
        {"broken escape", c.post(url("/pig/login.json"), "acc=%zz&psw=1"), 400},
        {"cut escape", c.get(url("/pig/userscoretop.json?pages=%4")), 400},
        {"field given twice",
         c.post(url("/pig/register.json"), "acc=13600000001&psw=secret1&name=a&acc=13600000002"),
         400},
        {"NUL byte", c.post(url("/pig/login.json"), "acc=1%00&psw=secret1"), 400},
        {"field missing", c.post(url("/pig/login.json"), "acc=13600000001"), 400},
        {"userid not a number", c.get(url("/pig/proplist.json?userid=1%20OR%201")), 400},
        {"not a form", c.post(url("/pig/login.json"), "{}", "application/json"), 415},
        {"device text too long",
         c.post(url("/pig/loginlog.json"), "userid=0&imei=" + std::string(200, '1')), 400},
        {"unknown path", c.get(url("/pig/../etc/passwd")), 404},
        {"unknown path", c.get(url("/pig/login.json.bak")), 404},
        {"wrong method", c.get(url("/pig/login.json?acc=1&psw=2")), 405},
        {"wrong method", c.send("DELETE", url("/pig/score.json")), 405},
    };
    // A refusal has two parts: the HTTP status, and the usual JSON envelope with code "0" and a
    // message. A client that reads only the envelope still learns that the request failed.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(k.reply.status, k.status);
        EXPECT_EQ(k.reply.code(), "0");
        EXPECT_FALSE(k.reply.message().empty());
    }
    // Sent last, on the client that has just had all the refusals above, to show that the server
    // still answers a valid request.
    EXPECT_EQ(c.get(url("/pig/userscoretop.json?pages=1&pagesize=30")).code(), "1");
}

TEST_F(ProtocolTest, DataSurvivesARestartInWalMode) {
    if (onPostgres()) GTEST_SKIP() << "reads the SQLite file";
    Client c;
    const std::string id = newPlayer(c, "13600000002");
    advance(600);  // ten minutes of play
    ASSERT_EQ(uploadScore(c, id, "777", "55", "2").code(), "1");
    // The file is opened only after the server has stopped, so the checks see what it left on disk
    // rather than the state of a live process.
    stopServer();

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(m_settings.db.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &stmt, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "wal");
    sqlite3_finalize(stmt);
    // The password is stored as an argon2id hash, never as typed.
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT password_hash FROM accounts", -1, &stmt, nullptr),
              SQLITE_OK);
    // The query has neither WHERE nor ORDER BY and reads one row, so it relies on this test having
    // registered a single player.
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    // rfind with position 0 can match only at the very start, so a result of 0 means "begins with
    // this prefix".
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)))
                  .rfind("$argon2id$", 0),
              0u);
    // Statements are finalized before the close: sqlite3_close refuses with SQLITE_BUSY while one
    // is still open, and the connection would stay behind.
    sqlite3_finalize(stmt);
    sqlite3_close(db);

    // Restart with another hashing cost: the next login renews the stored hash.
    m_settings.pwhashOps = crypto_pwhash_OPSLIMIT_MIN + 1;
    startServer();
    // The session cookie still works after the restart, and the progress is there.
    EXPECT_EQ(c.get(url("/pig/proplist.json?userid=" + id)).code(), "1");
    // The hash can be renewed only at a login, when the plain password is at hand, so this call
    // must come before the hash is read again. It also shows that the uploaded gold, 777, was
    // kept.
    EXPECT_EQ(login(c, "13600000002", "secret1").result("gold"), "777");
    // The server is running this time. In WAL mode a second connection can read while the server
    // keeps the file open.
    ASSERT_EQ(sqlite3_open(m_settings.db.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT password_hash FROM accounts", -1, &stmt, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    const std::string renewed = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    // An encoded argon2id hash carries its parameters as "m=...,t=...,p=...", where t is the
    // operations cost. The commas on both sides make the match exact: ",t=2," is not found in
    // "t=20,".
    EXPECT_NE(renewed.find(",t=" + std::to_string(crypto_pwhash_OPSLIMIT_MIN + 1) + ","),
              std::string::npos)
        << renewed;
    // A second login checks the password against the renewed hash, which shows that the
    // replacement still belongs to the same password.
    EXPECT_EQ(login(c, "13600000002", "secret1").code(), "1");
}

// A database at schema version 1 (on SQLite also one of the first release, which has no
// version table) is migrated at start-up and keeps its accounts; a newer one is refused.
TEST_F(ProtocolTest, SchemaIsMigratedAndANewerOneRefused) {
    Client c;
    const std::string id = newPlayer(c, "13600000004");
    advance(600);  // ten minutes of play
    ASSERT_EQ(uploadScore(c, id, "555", "66", "2").code(), "1");
    // The schema is taken apart with the server stopped. Whoever adds a migration step has to
    // extend the statements below to undo that step too, or the start-up will meet a schema that
    // is not really version 1.
    stopServer();
    // Back to the first release's schema: what steps 4, 3 and 2 added goes.
    execSql(std::string(onPostgres() ? "DROP TRIGGER board_counts ON accounts; "
                                       "DROP FUNCTION hoof_board_counts, hoof_board_count; "
                                     : "DROP TRIGGER board_counts_insert; "
                                       "DROP TRIGGER board_counts_update; "
                                       "DROP TRIGGER board_counts_delete; ") +
            "DROP TABLE board_counts; "
            "DROP INDEX sessions_by_user; ALTER TABLE sessions DROP COLUMN address; "
            "ALTER TABLE accounts DROP COLUMN progress_at; DROP INDEX change_log_by_time; "
            "DROP INDEX login_log_by_time; DROP TABLE server_secrets; "
            "DROP TABLE login_failures; DROP TABLE accepted_uploads; " +
            std::string(onPostgres() ? "DROP FUNCTION hoof_apply_score, hoof_upgrade_prop, "
                                       "hoof_login_gift, hoof_begin_login; "
                                       "UPDATE schema_version SET version = 1"
                                     : "DROP TABLE schema_version"));
    // Migration happens inside this start. The login and the uploads that follow then use tables
    // and columns that had just been dropped.
    startServer();
    EXPECT_EQ(login(c, "13600000004", "secret1").result("gold"), "555");
    // Gold goes from 555 to 556, so this upload is new. Sending exactly the same one again must be
    // refused, which needs the accepted_uploads table that was dropped above.
    EXPECT_EQ(uploadScore(c, id, "556", "66", "2").code(), "1");
    EXPECT_EQ(uploadScore(c, id, "556", "66", "2").code(), "0");  // the replay table is back
    stopServer();

    // On SQLite the version table was dropped earlier, so there is a row to update only because
    // the migration created it again.
    execSql("UPDATE schema_version SET version = 99");
    // A separate server object is started directly, so that the test can check the false result
    // and the error text.
    hoofserver::HttpServer newer(m_settings);
    std::string error;
    EXPECT_FALSE(newer.start(&error));
    // The 4 is written out here, so this text must change together with the server's schema
    // version.
    EXPECT_NE(error.find("schema version 99 is newer than this server's (4)"), std::string::npos)
        << error;
}

TEST(FormCodecTest, DecodesLikeAFormParserAndRefusesAmbiguity) {
    if (onPostgres()) GTEST_SKIP() << "no database of its own: run with SQLite only";
    struct Case {
        const char* text;
        bool ok;
        const char* name;
        const char* value;
    };
    // The order of decoding matters. In "1+2%2B3" the plus becomes a space and %2B becomes a plus,
    // giving "1 2+3"; escapes first and pluses second would give "1 2 3". Likewise "%26%3D%25"
    // must be split into fields before it is decoded, or its & and = would act as separators. A
    // name without a value is an empty field and empty pieces between & are skipped, but an empty
    // name, a repeated name, a bad or cut escape and a NUL byte refuse the whole text.
    const Case cases[] = {
        {"a=1+2%2B3", true, "a", "1 2+3"}, {"a=%E4%B8%AD%e6%96%87", true, "a", "中文"},
        {"a=%26%3D%25", true, "a", "&=%"}, {"a=&b=2", true, "a", ""},
        {"a&b=2", true, "a", ""},          {"&&a=x&", true, "a", "x"},
        {"a=%G1", false, "", ""},          {"a=%1", false, "", ""},
        {"a=1&a=2", false, "", ""},        {"=1", false, "", ""},
        {"a=%00", false, "", ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        const auto r = hoofserver::FormCodec::parse(k.text);
        EXPECT_EQ(r.ok, k.ok);
        if (k.ok) {
            auto it = r.fields.find(k.name);
            // This has to be an ASSERT: going on with end() would dereference an invalid iterator
            // on the next line.
            ASSERT_NE(it, r.fields.end());
            EXPECT_EQ(it->second, k.value);
        }
    }
    // The encoder writes a space as %20 and not as a plus, uses upper-case hex digits, and leaves
    // the unreserved ~ alone.
    EXPECT_EQ(hoofserver::FormCodec::encodeComponent("a b&中~"), "a%20b%26%E4%B8%AD~");
}

TEST(FormCodecTest, CountsAreDecimalDigitsOnlyAndAtMostFifteen) {
    if (onPostgres()) GTEST_SKIP() << "no database of its own: run with SQLite only";
    std::int64_t value = -1;
    EXPECT_TRUE(hoofserver::FormCodec::parseCount("0", &value));
    EXPECT_EQ(value, 0);
    // Fifteen nines is the largest count accepted; the 16-digit 1000000000000000 below is one more
    // and is refused.
    EXPECT_TRUE(hoofserver::FormCodec::parseCount("999999999999999", &value));
    EXPECT_EQ(value, 999999999999999);
    // A known value is put in first, so the loop can show that a refused text leaves the caller's
    // variable untouched.
    value = 7;
    for (const char* bad : {"", "1000000000000000", "-1", "+1", "1 ", "0x10", "1.5"}) {
        EXPECT_FALSE(hoofserver::FormCodec::parseCount(bad, &value)) << bad;
        EXPECT_EQ(value, 7) << bad;
    }
}

TEST(ServerSettingsTest, FileThenFlagsAndClearErrors) {
    if (onPostgres()) GTEST_SKIP() << "no database of its own: run with SQLite only";
    const auto path = std::filesystem::temp_directory_path() /
                      ("hoofserver-settings-" + std::to_string(::getpid()) + ".conf");
    {
        // The inner block closes the stream, which flushes the text to disk before the parser
        // opens the file. The later blocks do the same, and each replaces the previous content.
        std::ofstream out(path);
        out << "# comment\n\nlisten = 0.0.0.0:9000\ndaily-gift = 7\nsynchronous = full\n"
               "db_replica = postgresql:///a\ndb_replica = postgresql:///b\n";
    }
    using Outcome = hoofserver::ServerSettings::CommandLine::Outcome;
    hoofserver::ServerSettings s;
    // Mixes the accepted spellings: value as a separate argument or after an equals sign, hyphens
    // or underscores in the name.
    const auto parsed = s.parseCommandLine(
        {"--daily-gift", "9", "--config", path.string(), "--db=x.db", "--pwhash_ops", "min"});
    ASSERT_EQ(parsed.outcome, Outcome::Run) << parsed.text;
    EXPECT_EQ(s.listen, "0.0.0.0:9000");
    EXPECT_EQ(s.dailyGift, 9);  // the flag wins over the file, wherever --config stands
    EXPECT_EQ(s.synchronous, "full");
    EXPECT_EQ(s.db, "x.db");
    EXPECT_EQ(s.pwhashOps, crypto_pwhash_OPSLIMIT_MIN);
    hoofserver::ServerSettings joined;  // "--config=FILE" reads the file as well
    ASSERT_EQ(joined.parseCommandLine({"--config=" + path.string()}).outcome, Outcome::Run);
    EXPECT_EQ(joined.listen, "0.0.0.0:9000");
    EXPECT_EQ(joined.dailyGift, 7);
    EXPECT_EQ(joined.dbReplicas, (std::vector<std::string>{"postgresql:///a", "postgresql:///b"}));
    // Neither the file nor the command line sets this one, so it shows the default.
    EXPECT_EQ(joined.groupCommit, "on");
    hoofserver::ServerSettings flags;  // the flag is repeatable, one URI each
    ASSERT_EQ(flags
                  .parseCommandLine({"--db-replica", "postgresql:///c",
                                     "--db-replica=postgresql:///d", "--group-commit", "off"})
                  .outcome,
              Outcome::Run);
    EXPECT_EQ(flags.dbReplicas, (std::vector<std::string>{"postgresql:///c", "postgresql:///d"}));
    EXPECT_EQ(flags.groupCommit, "off");

    struct Bad {
        std::vector<std::string> args;
        const char* error;
    };
    // The messages are compared whole, so they are part of the contract. They quote the flag as it
    // was typed, underscores included. A repeatable flag still takes one value each time, which is
    // why the second URI after --db-replica counts as a stray argument.
    const Bad bad[] = {
        {{"--daily-gift", "-1"}, "--daily-gift: \"-1\" is out of range (0 to 1000000000)"},
        {{"--threads", "many"}, "--threads: \"many\" is not a whole number"},
        {{"--colour", "red"}, "unknown setting \"--colour\""},
        {{"--login_fail_limit_accounts=3"}, "unknown setting \"--login_fail_limit_accounts\""},
        {{"--synchronous", "off"}, "--synchronous: must be \"normal\" or \"full\""},
        {{"--pwhash-mem", "lots"}, "--pwhash-mem: \"lots\" is not a whole number"},
        {{"--db"}, "--db: 1 required FILE|URI missing"},
        {{"stray"}, "The following argument was not expected: stray"},
        {{"--signing-key", ""}, "--signing-key: must not be empty"},
        {{"--group-commit", "yes"}, "--group-commit: must be \"on\" or \"off\""},
        {{"--db-replica", "replica.db"}, "--db-replica: must be a postgresql:// URI"},
        {{"--db-replica", "postgresql:///c", "postgresql:///d"},
         "The following argument was not expected: postgresql:///d"},
        {{"--replica-max-lag-ms", "9000"},
         "--replica-max-lag-ms: \"9000\" is out of range (100 to 5000)"},
    };
    // Each case gets fresh settings, so nothing from an earlier command line can affect the next.
    for (const Bad& b : bad) {
        hoofserver::ServerSettings t;
        const auto refused = t.parseCommandLine(b.args);
        EXPECT_EQ(refused.outcome, Outcome::Bad);
        EXPECT_EQ(refused.text, b.error);
    }
    // The help page lists every setting with its argument, default and an example; the
    // version names the schema version.
    const std::string help = hoofserver::ServerSettings::usage();
    for (const char* line :
         {"--listen HOST:PORT [default: 127.0.0.1:8787]", "--daily-gift BONES [default: 100]",
          "e.g. --daily-gift 50", "--pwhash-ops COST [default: interactive]",
          "--synchronous MODE [default: normal]", "--config FILE", "--version"}) {
        EXPECT_NE(help.find(line), std::string::npos) << line << "\n" << help;
    }
    EXPECT_EQ(help.find("Hc8pG2bQ"), std::string::npos);
    EXPECT_EQ(hoofserver::ServerSettings().parseCommandLine({"--help"}).text, help);
    EXPECT_NE(
        hoofserver::ServerSettings()
            .parseCommandLine({"--version"})
            .text.find("database schema version " + std::to_string(hoofserver::kSchemaVersion)),
        std::string::npos);
    std::string error;
    {
        std::ofstream out(path);
        out << "listen = 127.0.0.1:1\nno equals sign\n";
    }
    hoofserver::ServerSettings t;
    EXPECT_FALSE(t.loadFile(path.string(), &error));
    EXPECT_EQ(error, path.string() + ":2: expected \"key = value\"");
    {
        std::ofstream out(path);
        out << "signing_key = a#b=c d \n";
    }
    // Only the first equals sign separates key from value, and a # inside the value does not start
    // a comment. The space at the end of the line is dropped.
    EXPECT_TRUE(t.loadFile(path.string(), &error)) << error;
    EXPECT_EQ(t.signingKey, "a#b=c d");  // the rest of the line, as it stands
    {
        std::ofstream out(path);
        out << "# settings\ncolour = red\n";
    }
    EXPECT_FALSE(t.loadFile(path.string(), &error));
    EXPECT_EQ(error, path.string() + ":2: unknown setting \"colour\"");
    // The field is set directly, past both parsers, so the refusal has to come from validate().
    t.signingKey = "short";
    EXPECT_FALSE(t.validate(&error));
    hoofserver::ServerSettings onSqlite;  // a replica of an SQLite file means nothing
    onSqlite.dbReplicas = {"postgresql:///r"};
    // This rule belongs to validate() and not to parsing: the first command line above combined an
    // SQLite file with two replicas and still got Outcome::Run.
    EXPECT_FALSE(onSqlite.validate(&error));
    EXPECT_EQ(error, "db_replica: replicas need a PostgreSQL db (a postgresql:// URI)");
    // Only db changes, so the replica rule was the one objection to these settings.
    onSqlite.db = "postgresql:///p";
    EXPECT_TRUE(onSqlite.validate(&error)) << error;
    std::filesystem::remove(path);
}

// The built executable, configured by a file and a flag, talks to a real client, logs one
// line per refused request (without the password sent) and stops cleanly on SIGTERM.
// A packaged server: everything from /etc/hoofcharge/server.conf (here a copy in a
// temporary directory), the signing key from a file of its own or the environment, never
// on the command line.
TEST(ServerExecutableTest, TakesTheSigningKeyFromAFileOrTheEnvironment) {
    if (onPostgres()) GTEST_SKIP() << "no database of its own: run with SQLite only";
    const auto dir =
        std::filesystem::temp_directory_path() / ("hoofserver-key-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The file ends with a newline that the expected key lacks, so the server must strip it;
    // otherwise the signatures below would not match.
    std::ofstream(dir / "signing-key") << "Zz9yXw8V\n";
    struct Case {
        const char* what;
        std::string configLine;
        const char* environment;
        const char* key;
    };
    // A null environment means the variable is not set for that case. In the last case both
    // sources give different keys, and the accepted signature shows which one was used.
    const Case cases[] = {
        {"key file", "signing_key_file = " + (dir / "signing-key").string(), nullptr, "Zz9yXw8V"},
        {"environment", "", "Qq7rSt6U", "Qq7rSt6U"},
        {"file over environment", "signing_key_file = " + (dir / "signing-key").string(),
         "Qq7rSt6U", "Zz9yXw8V"},
    };
    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const auto config = dir / ("server" + std::to_string(n) + ".conf");
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the process starts. Port 0 lets the system pick a free port, and the minimum hashing
        // cost keeps the logins quick.
        std::ofstream(config) << "listen = 127.0.0.1:0\ndb = " << (dir / "key.db").string()
                              << "\ndata_dir = " << testDataDir() << "/server\n"
                              << "pwhash_ops = min\npwhash_mem = min\n"
                              << k.configLine << "\n";
        // The child inherits the variable from this process. It is removed right after the start,
        // before the first ASSERT can leave the test, so it does not leak into the next case.
        if (k.environment) setenv("HOOFCHARGE_SIGNING_KEY", k.environment, 1);
        int port = 0;
        const std::string log = (dir / "log.txt").string();
        const pid_t pid = startExecutable({"--config", config.string()}, log, &port);
        unsetenv("HOOFCHARGE_SIGNING_KEY");
        ASSERT_GT(port, 0) << readFile(log);
        const std::string base = "http://127.0.0.1:" + std::to_string(port);
        Client c;
        // The cases share one database file, so each needs its own phone number: 13610000000, then
        // 13610000001 and 13610000002. The same increment gives the next case its own config file.
        const std::string phone = "1361000000" + std::to_string(n++);
        c.post(base + "/pig/register.json", "acc=" + phone + "&psw=secret1&name=k");
        const std::string id =
            c.post(base + "/pig/login.json", "acc=" + phone + "&psw=secret1").result("id");
        // The signed text is id, gold, score, curpoints and key, joined by hyphens; for id 7 it
        // starts "7-300-10-1-". The server accepts the upload only if it computed the digest with
        // the same key.
        const std::string sig = md5Hex(id + "-300-10-1-" + k.key);
        EXPECT_EQ(c.get(base + "/pig/score.json?userid=" + id +
                        "&gold=300&score=10&curpoints=1&appkey=" + sig)
                      .code(),
                  "1");
        kill(pid, SIGTERM);
        // The exit code is known only once the process has ended, so the log read next is complete
        // and the database is free for the next case.
        EXPECT_EQ(exitCode(pid), 0);
        EXPECT_EQ(readFile(log).find(k.key), std::string::npos);  // never logged
    }
    // An unreadable key file is a clear start-up error that names the setting.
    int port = 0;
    const std::string log = (dir / "bad.txt").string();
    // With its newline stripped this file holds no key at all, which counts as unreadable and not
    // as an empty key.
    std::ofstream(dir / "empty-key") << "\n";
    const pid_t pid =
        startExecutable({"--signing-key-file", (dir / "empty-key").string()}, log, &port);
    EXPECT_EQ(exitCode(pid), 2);
    EXPECT_NE(readFile(log).find("signing_key_file: cannot read a key"), std::string::npos);
    std::filesystem::remove_all(dir);
}

TEST(ServerExecutableTest, StartsFromConfigFileAndFlags) {
    if (onPostgres()) GTEST_SKIP() << "no database of its own: run with SQLite only";
    const std::string bin = binDir();
    const std::string data = testDataDir();
    const auto dir =
        std::filesystem::temp_directory_path() / ("hoofserver-exe-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto config = dir / "server.conf";
    {
        std::ofstream out(config);
        out << "listen = 127.0.0.1:0\ndaily_gift = 7\npwhash_ops = min\npwhash_mem = min\n"
            << "data_dir = " << data << "/server\n";
    }
    int out[2];
    // The child's standard output goes through this pipe, because the port chosen by the system is
    // known only from the line the server prints.
    ASSERT_EQ(pipe(out), 0);
    const std::string exe = bin + "/hoofcharge-server";
    const std::string db = (dir / "exe.db").string();
    const std::string log = (dir / "stderr.txt").string();
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        // Standard error goes to a file instead, to be searched for the request log after the
        // process has ended.
        if (FILE* err = std::fopen(log.c_str(), "w")) dup2(fileno(err), STDERR_FILENO);
        close(out[0]);
        execl(exe.c_str(), exe.c_str(), "--config", config.c_str(), "--db", db.c_str(),
              "--daily-gift", "9", static_cast<char*>(nullptr));
        // Reached only if execl fails. _exit skips the exit handlers and stdio buffers copied from
        // the test process, which would otherwise run or be written twice.
        _exit(127);
    }
    // The parent must give up its copy of the write end. Otherwise fgets would wait forever,
    // instead of seeing end of file, if the child died before printing a line.
    close(out[1]);
    FILE* lines = fdopen(out[0], "r");
    char line[512] = {};
    ASSERT_NE(std::fgets(line, sizeof line, lines), nullptr);
    int port = 0;
    ASSERT_EQ(std::sscanf(line, "hoofcharge-server: listening on 127.0.0.1:%d", &port), 1) << line;

    Client c;
    const std::string base = "http://127.0.0.1:" + std::to_string(port);
    EXPECT_EQ(c.post(base + "/pig/register.json", "acc=13600000003&psw=secret1&name=exe").code(),
              "1");
    // The file says 7 and the flag says 9, so the gift at this first login shows that the flag
    // wins in the real executable too.
    EXPECT_EQ(c.post(base + "/pig/login.json", "acc=13600000003&psw=secret1").result("givegold"),
              "9");
    // This and the next two requests are refused on purpose; each must leave its line in the log
    // checked below.
    EXPECT_EQ(c.post(base + "/pig/login.json", "acc=13600000003&psw=Hunter2Secret").code(), "0");
    EXPECT_EQ(c.post(base + "/pig/login.json", "acc=1&psw=" + std::string(9000, 'x')).status, 413);
    EXPECT_EQ(c.get(base + "/nothing").status, 404);

    kill(pid, SIGTERM);
    int status = 0;
    // Waiting comes before reading the log, so that the last lines are in it. WIFEXITED tells a
    // normal exit from a process killed by the signal itself.
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // Also closes the pipe descriptor that fdopen took over. The read end stays open until the
    // child is gone, so its output cannot hit a broken pipe.
    std::fclose(lines);
    std::ifstream in(log);
    const std::string logged((std::istreambuf_iterator<char>(in)), {});
    // A wrong password is answered with HTTP status 200 and code "0" in the envelope, so the log
    // line shows 200 together with the reason.
    EXPECT_NE(logged.find("200 POST /pig/login.json from 127.0.0.1: login: refused"),
              std::string::npos)
        << logged;
    EXPECT_NE(logged.find("413 POST /pig/login.json from 127.0.0.1"), std::string::npos);
    EXPECT_NE(logged.find("404 GET /nothing from 127.0.0.1: unknown path"), std::string::npos);
    EXPECT_EQ(logged.find("Hunter2Secret"), std::string::npos);
    EXPECT_EQ(logged.find("Hc8pG2bQ"), std::string::npos);

    // A bad value ends the executable with exit code 2 and names the setting.
    int noPort = 0;
    const std::string badLog = (dir / "bad.txt").string();
    // The settings are refused before the server listens, so no port is expected and the variable
    // only fills the parameter.
    EXPECT_EQ(exitCode(startExecutable({"--threads", "many"}, badLog, &noPort)), 2);
    EXPECT_NE(readFile(badLog).find("--threads: \"many\" is not a whole number"),
              std::string::npos);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace servertest
