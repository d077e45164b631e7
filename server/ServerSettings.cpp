#include "ServerSettings.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "GameStore.h"

#ifndef HOOF_SERVER_VERSION
#define HOOF_SERVER_VERSION "unknown"
#endif
#ifndef HOOF_SERVER_SOURCE_DIR
#define HOOF_SERVER_SOURCE_DIR "."
#endif
#ifndef HOOF_SERVER_INSTALL_DATADIR
#define HOOF_SERVER_INSTALL_DATADIR "/usr/local/share"
#endif

namespace hoofserver {
namespace {

// Strips blanks at both ends and keeps those inside: "  a b " has first = 2 and last = 4, which
// gives the 3 characters "a b". The \r in the set matters for files with CRLF line ends, because
// getline removes only the \n.
std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    // A blank text must leave here, as the length computed below needs two real positions.
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// Option names are spelt with dashes; underscores are accepted as well.
std::string dashed(std::string name) {
    std::replace(name.begin(), name.end(), '_', '-');
    return name;
}

// Returns the reason a text is refused, or an empty string to accept it, which is the convention
// of CLI11 validators. Both bounds are inclusive. The number itself is dropped here; the option
// converts the text again when it stores it.
template <typename T>
std::string checkNumber(const std::string& value, T min, T max) {
    T parsed{};
    const char* end = value.data() + value.size();
    auto [ptr, ec] = std::from_chars(value.data(), end, parsed);
    // The whole text must be consumed: "12x" parses as 12 but stops before the end and is refused.
    // from_chars skips no leading blanks and takes no plus sign, and a minus sign fails for an
    // unsigned T. A number too large for T sets ec, so it is reported here and not as out of
    // range.
    if (value.empty() || ec != std::errc() || ptr != end) {
        return "\"" + value + "\" is not a whole number";
    }
    if (parsed < min || parsed > max) {
        return "\"" + value + "\" is out of range (" + std::to_string(min) + " to " +
               std::to_string(max) + ")";
    }
    return {};
}

// Maps a level name to its pair of operations limit (first) and memory limit in bytes (second).
// The check and the storing step of pwhash() both look names up here, so a name that is accepted
// can also be converted.
const std::map<std::string, std::pair<std::uint64_t, std::uint64_t>>& pwhashLevels() {
    static const std::map<std::string, std::pair<std::uint64_t, std::uint64_t>> kLevels = {
        {"min", {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN}},
        {"interactive", {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE}},
        {"moderate", {crypto_pwhash_OPSLIMIT_MODERATE, crypto_pwhash_MEMLIMIT_MODERATE}},
        {"sensitive", {crypto_pwhash_OPSLIMIT_SENSITIVE, crypto_pwhash_MEMLIMIT_SENSITIVE}},
    };
    return kLevels;
}

// The config file: "name = value" lines, '#' comment lines, nothing else. The value is the
// rest of the line as it stands (a signing key may hold '#', a path spaces). A broken line
// or an unknown name is refused with the file and line.
class SettingsFile : public CLI::Config {
public:
    explicit SettingsFile(const CLI::App& app) : m_app(app) {}

    // CLI11 requires this override for writing settings out; here it yields no text.
    std::string to_config(const CLI::App*, bool, bool, std::string) const override { return {}; }

    std::vector<CLI::ConfigItem> from_config(std::istream& input) const override {
        const std::string path = m_app.get_config_ptr()->as<std::string>();
        std::vector<CLI::ConfigItem> items;
        std::string line;
        for (int number = 1; std::getline(input, line); ++number) {
            const std::string content = trim(line);
            if (content.empty() || content[0] == '#') continue;
            const auto eq = content.find('=');
            const std::string where = path + ":" + std::to_string(number) + ": ";
            if (eq == std::string::npos) throw CLI::ConfigError(where + "expected \"key = value\"");
            CLI::ConfigItem item;
            item.name = dashed(trim(content.substr(0, eq)));
            item.inputs = {trim(content.substr(eq + 1))};
            const CLI::Option* option = m_app.get_option_no_throw("--" + item.name);
            if (item.name == "config" || !option) {
                throw CLI::ConfigError(where + "unknown setting \"" + trim(content.substr(0, eq)) +
                                       "\"");
            }
            // A repeatable setting (db_replica) takes one value a line, all of them.
            auto earlier = std::find_if(items.begin(), items.end(), [&](const CLI::ConfigItem& i) {
                return i.name == item.name;
            });
            if (option->get_items_expected_max() > 1 && earlier != items.end()) {
                earlier->inputs.push_back(item.inputs.front());
                continue;
            }
            items.push_back(std::move(item));
        }
        return items;
    }

private:
    const CLI::App& m_app;
};

// The help page's option column: "--name TYPE [default: VALUE]".
class HelpFormatter : public CLI::Formatter {
public:
    std::string make_option_opts(const CLI::Option* opt) const override {
        std::string out;
        // A type size of 0 marks a flag without a value, such as --version, which has no type or
        // default to show.
        if (opt->get_type_size() == 0) return out;
        if (!opt->get_type_name().empty()) out += " " + opt->get_type_name();
        if (!opt->get_default_str().empty()) out += " [default: " + opt->get_default_str() + "]";
        return out;
    }
};

// Adds the options to `app`, each bound to its field of `s`: the one table of settings.
class OptionTable {
public:
    // Keeps references only. The validators and callbacks registered by build() hold copies of
    // their limits or references to the settings fields, never to this table, so the table may be
    // a temporary.
    OptionTable(CLI::App& app, ServerSettings& s) : m_app(app), m_s(s) {}

    void build() {
        text("listen", m_s.listen, "HOST:PORT",
             "where to listen (\"[HOST]:PORT\" for IPv6; "
             "port 0 picks a free one)",
             "0.0.0.0:8787");
        text("db", m_s.db, "FILE|URI",
             "the database: an SQLite file (WAL mode; made when missing) or a "
             "postgresql:// URI",
             "postgresql://hoof@db.example/hoof");
        text("data-dir", m_s.dataDir, "DIR", "holds PropsList.json (levels and prices)",
             "/srv/hoof/Data");
        text("signing-key", m_s.signingKey, "KEY",
             "the game's score signing constant, 8 characters (default: the game's own)",
             "Ab3dEf7h", false);
        m_app
            .add_option("--signing-key-file", m_s.signingKeyFile,
                        withExample("a file whose first line is the signing key (wins over "
                                    "signing_key; keeps the key off the command line)",
                                    "signing-key-file", "/etc/hoofcharge/signing-key"))
            ->type_name("FILE")
            ->check(CLI::ExistingFile);
        m_app
            .add_option("--web-root", m_s.webRoot,
                        withExample("the web build of the game, served at /play/ (default: the "
                                    "build tree's build-web/web, else the installed one)",
                                    "web-root", "/srv/hoof/web"))
            ->type_name("DIR")
            ->check(CLI::ExistingDirectory);
        count("daily-gift", m_s.dailyGift, "bones for the first login of a calendar day", "50");
        count("new-player-gold", m_s.newPlayerGold, "bones of a new account", "300");
        pwhash("pwhash-ops", m_s.pwhashOps, false, "argon2id passes", "moderate");
        pwhash("pwhash-mem", m_s.pwhashMem, true, "argon2id memory in bytes", "268435456");
        number("max-concurrent-hashes", m_s.maxConcurrentHashes, 1, 256,
               "password hashes at once; more wait up to 10 s, then \"busy\" (503); "
               "registrations hash in half of them, behind waiting logins",
               "8");
        number("login-fail-limit-account", m_s.loginFailLimitAccount, 1, 1000,
               "failed logins of one phone number from one address per window (then "
               "locked for that address)",
               "5");
        number("login-fail-limit-address", m_s.loginFailLimitAddress, 1, 100000,
               "failed logins from one address per window, over all phone numbers", "20");
        number("login-fail-limit-account-total", m_s.loginFailLimitAccountTotal, 1, 1000000,
               "failed logins of one phone number per window, over all addresses", "100");
        number("login-fail-window-seconds", m_s.loginFailWindowSeconds, 1, 7 * 86400,
               "the sliding window of the three limits", "900");
        number("session-days", m_s.sessionDays, 1, 3650, "lifetime of a session cookie", "30");
        number("device-days", m_s.deviceDays, 1, 3650,
               "lifetime of a device token (hc_device cookie, set at a good login)", "365");
        number("registrations-per-address-hour", m_s.registrationsPerAddressHour, 1, 1000000,
               "registrations per client address an hour", "20");
        number("log-writes-per-address-hour", m_s.logWritesPerAddressHour, 1, 1000000,
               "change and login log writes an hour: of guests per address, of an account", "120");
        number("log-retention-days", m_s.logRetentionDays, 1, 36500,
               "change and login log rows older than this are deleted", "90");
        number("chest-bone-award", m_s.chestBoneAward, 0, 1000000000,
               "the game's chest bone award (bounds what one score upload may add)", "100");
        number("threads", m_s.threads, 0, 256, "HTTP worker threads; 0 = one per core, at most 8",
               "4");
        number("max-connections", m_s.maxConnections, 1, 100000, "open connections at most",
               "4096");
        number("per-address-connections", m_s.perAddressConnections, 0, 100000,
               "open connections per client address (0 = no limit; behind a proxy: 0)", "16");
        number("connection-timeout-seconds", m_s.connectionTimeoutSeconds, 1, 3600,
               "a connection that sends and receives nothing for this long is closed", "30");
        number("request-head-seconds", m_s.requestHeadSeconds, 1, 3600,
               "a request (line, headers and body) must be complete this long after its "
               "request line arrived",
               "10");
        number("keep-alive-seconds", m_s.keepAliveSeconds, 1, 3600,
               "a connection that sends nothing this long after opening or after its "
               "previous reply is closed quietly",
               "10");
        number("keep-alive-requests", m_s.keepAliveRequests, 1, 1000000,
               "requests per connection; the last reply closes it", "100");
        number("max-body-bytes", m_s.maxBodyBytes, 64, 1 << 20, "larger request bodies get 413",
               "8192");
        number("connection-memory-bytes", m_s.connectionMemoryBytes, 4096, 1 << 22,
               "request line and headers per connection (larger: 414/431)", "32768");
        number("max-page-size", m_s.maxPageSize, 1, 10000, "leaderboard rows per page at most",
               "100");
        number("board-cache-ms", m_s.boardCacheMs, 0, 600000,
               "PostgreSQL: the leaderboard is answered from a copy at most this old, in "
               "ms (uploads on other instances show within it; 0 = read every time)",
               "500");
        number("db-pool-size", m_s.dbPoolSize, 1, 1000,
               "PostgreSQL connections of this instance at most", "16");
        number("drain-seconds", m_s.drainSeconds, 0, 3600,
               "on SIGTERM, how long the requests in flight may take", "10");
        m_app
            .add_option("--trusted-proxies", m_s.trustedProxies,
                        withExample("comma-separated addresses of proxies whose "
                                    "X-Forwarded-For names the client",
                                    "trusted-proxies", "127.0.0.1,::1"))
            ->type_name("ADDRESSES")
            ->default_str("none");
        m_app
            .add_option("--db-replica", m_s.dbReplicas,
                        withExample("a PostgreSQL streaming replica that answers the pages, "
                                    "the leaderboard and other reads (repeatable)",
                                    "db-replica", "postgresql://hoof@replica1.example/hoof"))
            ->type_name("URI")
            ->allow_extra_args(false)
            ->check(rule([](const std::string& v) {
                return GameStore::isPostgresUri(v) ? "" : "must be a postgresql:// URI";
            }));
        number("replica-max-lag-ms", m_s.replicaMaxLagMs, 100, 5000,
               "a replica further behind the primary than this takes no reads until it "
               "catches up",
               "1000");
        choice("synchronous", m_s.synchronous, "normal", "full", "MODE",
               "SQLite synchronous mode: normal or full", "full");
        choice("group-commit", m_s.groupCommit, "on", "off", "on|off",
               "writes that arrive together share one commit (off: one transaction each)", "off");
    }

private:
    static std::string withExample(const std::string& help, const std::string& name,
                                   const std::string& example) {
        return help + "; e.g. --" + name + " " + example;
    }

    // A rule for one value: the reason it is refused, or "" to take it.
    CLI::Validator rule(const std::function<std::string(const std::string&)>& check) {
        return CLI::Validator([check](std::string& v) { return check(v); }, "", "");
    }

    void text(const char* name, std::string& field, const char* type, const char* help,
              const char* example, bool showDefault = true) {
        auto* option =
            m_app.add_option(std::string("--") + name, field, withExample(help, name, example));
        option->type_name(type)->check(
            rule([](const std::string& v) { return v.empty() ? "must not be empty" : ""; }));
        if (showDefault) option->capture_default_str();
    }

    // A setting of two values.
    void choice(const char* name, std::string& field, const char* first, const char* second,
                const char* type, const char* help, const char* example) {
        const std::string refusal = std::string("must be \"") + first + "\" or \"" + second + "\"";
        m_app.add_option(std::string("--") + name, field, withExample(help, name, example))
            ->type_name(type)
            ->capture_default_str()
            ->check(rule([=](const std::string& v) {
                return v == first || v == second ? std::string() : refusal;
            }));
    }

    // capture_default_str() reads the field when the option is added, so the help page shows the
    // value held before parsing. The check copies min and max because these parameters are gone by
    // the time it runs.
    void number(const char* name, int& field, int min, int max, const char* help,
                const char* example) {
        m_app.add_option(std::string("--") + name, field, withExample(help, name, example))
            ->type_name("N")
            ->capture_default_str()
            ->check(rule([=](const std::string& v) { return checkNumber<int>(v, min, max); }));
    }

    void count(const char* name, std::int64_t& field, const char* help, const char* example) {
        m_app.add_option(std::string("--") + name, field, withExample(help, name, example))
            ->type_name("BONES")
            ->capture_default_str()
            ->check(rule([](const std::string& v) {
                // Bone amounts run from 0 to 1,000,000,000, far inside the 64-bit field.
                return checkNumber<std::int64_t>(v, 0, 1'000'000'000);
            }));
    }

    // A number or one of libsodium's named levels (min, interactive, moderate, sensitive).
    void pwhash(const char* name, std::uint64_t& field, bool memory, const char* help,
                const char* example) {
        const std::uint64_t min = memory ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_OPSLIMIT_MIN;
        // The memory ceiling is 2 to the power 32 bytes, 4 GiB. The shift must be done in 64 bits,
        // as the result does not fit a 32-bit integer.
        const std::uint64_t max = memory ? std::uint64_t{1} << 32 : crypto_pwhash_OPSLIMIT_MAX;
        m_app
            .add_option_function<std::string>(
                std::string("--") + name,
                [&field, memory](const std::string& v) {
                    // CLI11 runs the check before this callback, so a text that is not a level
                    // name is already known to be a whole number in range and stoull cannot throw.
                    // With "moderate", --pwhash-ops takes the first of the pair and --pwhash-mem
                    // the second; setting one leaves the other alone.
                    auto it = pwhashLevels().find(v);
                    field = it == pwhashLevels().end() ? std::stoull(v)
                            : memory                   ? it->second.second
                                                       : it->second.first;
                },
                withExample(help + std::string(": a number or min, interactive, moderate, "
                                               "sensitive"),
                            name, example))
            ->type_name("COST")
            ->default_str("interactive")
            ->check(rule([=](const std::string& v) {
                return pwhashLevels().count(v) ? std::string()
                                               : checkNumber<std::uint64_t>(v, min, max);
            }));
    }

    CLI::App& m_app;
    ServerSettings& m_s;
};

// Shared by parsing and usage(), so the help text and the accepted options come from one setup.
// The app keeps references to itself (through SettingsFile) and to the fields of s, so both must
// stay in place until the parse or the help call is done.
void describe(CLI::App& app, ServerSettings& s) {
    app.description(
        "The Hoof Charge game server. Every setting is a flag and a config file line "
        "\"setting = value\"; flags win over the file, wherever --config stands.");
    app.set_version_flag("--version", std::string("hoofcharge-server ") + HOOF_SERVER_VERSION +
                                          " (database schema version " +
                                          std::to_string(kSchemaVersion) + ")");
    app.set_config("--config", "",
                   "read settings from this file first; e.g. --config "
                   "/etc/hoofcharge-server.conf")
        ->type_name("FILE");
    app.config_formatter(std::make_shared<SettingsFile>(app));
    app.allow_config_extras(CLI::config_extras_mode::error);
    auto formatter = std::make_shared<HelpFormatter>();
    formatter->column_width(50);
    app.formatter(formatter);
    OptionTable(app, s).build();
}

}  // namespace

// Settings named neither by a flag nor in the file keep the value they had before the call.
// Options are checked and stored one after another, so a Bad result may leave earlier ones already
// changed; do not run with the object then.
ServerSettings::CommandLine ServerSettings::parseCommandLine(const std::vector<std::string>& args) {
    CLI::App app("", "hoofcharge-server");
    describe(app, *this);
    // CLI11 takes the arguments last first; option names get their dashed spelling.
    std::vector<std::string> reversed;
    for (auto it = args.rbegin(); it != args.rend(); ++it) {
        std::string arg = *it;
        // A bare "--" and arguments with no leading "--" go through untouched, so values keep
        // their underscores.
        if (arg.rfind("--", 0) == 0 && arg.size() > 2) {
            const auto eq = arg.find('=');
            const std::string name = dashed(arg.substr(0, eq));
            if (!app.get_option_no_throw(name) && name != "--help") {
                return {CommandLine::Outcome::Bad, "unknown setting \"" + arg.substr(0, eq) + "\""};
            }
            // Only the name is respelt: "--data_dir=/my_data" becomes "--data-dir=/my_data".
            arg = name + (eq == std::string::npos ? "" : arg.substr(eq));
        }
        reversed.push_back(std::move(arg));
    }
    CommandLine result;
    try {
        // The two catches for help and version must come first: their types derive from
        // ParseError, so the general handler would otherwise report them as Bad.
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        return {CommandLine::Outcome::Print, app.help()};
    } catch (const CLI::CallForVersion&) {
        return {CommandLine::Outcome::Print, app.version() + "\n"};
    } catch (const CLI::ParseError& e) {
        std::string reason = e.what();
        // The signing key is never echoed back, not even in an error.
        if (reason.rfind("--signing-key", 0) == 0) reason = "--signing-key: must not be empty";
        return {CommandLine::Outcome::Bad, reason};
    }
    return result;
}

int ServerSettings::workerThreads() const {
    if (threads > 0) return threads;
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
}

bool ServerSettings::readSigningKeyFile(std::string* error) {
    if (signingKeyFile.empty()) return true;
    std::ifstream in(signingKeyFile);
    std::string line;
    if (!in || !std::getline(in, line) || trim(line).empty()) {
        *error = "signing_key_file: cannot read a key from " + signingKeyFile;
        return false;
    }
    signingKey = trim(line);
    return true;
}

// Overlays the file on the current values through the same path as the command line, so names,
// ranges and messages are the same. *error is written only on failure.
bool ServerSettings::loadFile(const std::string& path, std::string* error) {
    const CommandLine result = parseCommandLine({"--config", path});
    if (result.outcome == CommandLine::Outcome::Run) return true;
    *error = result.text;
    return false;
}

bool ServerSettings::validate(std::string* error) const {
    if (signingKey.size() != 8) {
        *error = "signing_key: must be 8 characters, like the game's signing constant";
        return false;
    }
    for (unsigned char c : signingKey) {
        if (c < 0x21 || c > 0x7e) {
            *error = "signing_key: must be printable ASCII without spaces";
            return false;
        }
    }
    if (!dbReplicas.empty() && !GameStore::isPostgresUri(db)) {
        *error = "db_replica: replicas need a PostgreSQL db (a postgresql:// URI)";
        return false;
    }
    return true;
}

std::vector<std::string> ServerSettings::defaultWebRoots() {
    return {HOOF_SERVER_SOURCE_DIR "/build-web/web", HOOF_SERVER_INSTALL_DATADIR "/hoofcharge/web"};
}

std::string ServerSettings::usage() {
    // A fresh object makes the page show the built-in defaults, whereas --help in
    // parseCommandLine() shows the values its object held before parsing.
    ServerSettings defaults;
    CLI::App app("", "hoofcharge-server");
    describe(app, defaults);
    return app.help();
}

}  // namespace hoofserver
