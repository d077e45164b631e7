#include "ServerSettings.h"

#include <charconv>
#include <fstream>
#include <functional>
#include <map>

namespace hoofserver {
namespace {

std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::string canonicalKey(std::string key) {
    for (char& c : key) {
        if (c == '-') c = '_';
    }
    return key;
}

template <typename T>
bool parseNumber(const std::string& value, T min, T max, T* out, std::string* error) {
    T parsed{};
    const char* end = value.data() + value.size();
    auto [ptr, ec] = std::from_chars(value.data(), end, parsed);
    if (value.empty() || ec != std::errc() || ptr != end) {
        *error = "\"" + value + "\" is not a whole number";
        return false;
    }
    if (parsed < min || parsed > max) {
        *error = "\"" + value + "\" is out of range (" + std::to_string(min) + " to " +
                 std::to_string(max) + ")";
        return false;
    }
    *out = parsed;
    return true;
}

bool parsePwhashLimit(const std::string& value, bool memory, std::uint64_t* out,
                      std::string* error) {
    static const std::map<std::string, std::pair<std::uint64_t, std::uint64_t>> kNamed = {
        {"min", {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN}},
        {"interactive", {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE}},
        {"moderate", {crypto_pwhash_OPSLIMIT_MODERATE, crypto_pwhash_MEMLIMIT_MODERATE}},
        {"sensitive", {crypto_pwhash_OPSLIMIT_SENSITIVE, crypto_pwhash_MEMLIMIT_SENSITIVE}},
    };
    if (auto it = kNamed.find(value); it != kNamed.end()) {
        *out = memory ? it->second.second : it->second.first;
        return true;
    }
    const std::uint64_t min = memory ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_OPSLIMIT_MIN;
    const std::uint64_t max = memory ? std::uint64_t{1} << 32 : crypto_pwhash_OPSLIMIT_MAX;
    return parseNumber<std::uint64_t>(value, min, max, out, error);
}

}  // namespace

bool ServerSettings::set(const std::string& rawKey, const std::string& value, std::string* error) {
    using Setter = std::function<bool(ServerSettings&, const std::string&, std::string*)>;
    auto text = [](std::string ServerSettings::*field) -> Setter {
        return [field](ServerSettings& s, const std::string& v, std::string* e) {
            if (v.empty()) {
                *e = "must not be empty";
                return false;
            }
            s.*field = v;
            return true;
        };
    };
    auto integer = [](int ServerSettings::*field, int min, int max) -> Setter {
        return [=](ServerSettings& s, const std::string& v, std::string* e) {
            return parseNumber<int>(v, min, max, &(s.*field), e);
        };
    };
    auto bones = [](std::int64_t ServerSettings::*field) -> Setter {
        return [=](ServerSettings& s, const std::string& v, std::string* e) {
            return parseNumber<std::int64_t>(v, 0, 1'000'000'000, &(s.*field), e);
        };
    };
    static const std::map<std::string, Setter> kSetters = {
        {"listen", text(&ServerSettings::listen)},
        {"db", text(&ServerSettings::db)},
        {"data_dir", text(&ServerSettings::dataDir)},
        {"signing_key", text(&ServerSettings::signingKey)},
        {"daily_gift", bones(&ServerSettings::dailyGift)},
        {"new_player_gold", bones(&ServerSettings::newPlayerGold)},
        {"pwhash_ops", [](ServerSettings& s, const std::string& v,
                          std::string* e) { return parsePwhashLimit(v, false, &s.pwhashOps, e); }},
        {"pwhash_mem", [](ServerSettings& s, const std::string& v,
                          std::string* e) { return parsePwhashLimit(v, true, &s.pwhashMem, e); }},
        {"max_concurrent_hashes", integer(&ServerSettings::maxConcurrentHashes, 1, 256)},
        {"login_fail_limit_account", integer(&ServerSettings::loginFailLimitAccount, 1, 1000)},
        {"login_fail_limit_address", integer(&ServerSettings::loginFailLimitAddress, 1, 100000)},
        {"login_fail_limit_account_total",
         integer(&ServerSettings::loginFailLimitAccountTotal, 1, 1000000)},
        {"db_pool_size", integer(&ServerSettings::dbPoolSize, 1, 1000)},
        {"login_fail_window_seconds",
         integer(&ServerSettings::loginFailWindowSeconds, 1, 7 * 86400)},
        {"session_days", integer(&ServerSettings::sessionDays, 1, 3650)},
        {"threads", integer(&ServerSettings::threads, 0, 256)},
        {"max_connections", integer(&ServerSettings::maxConnections, 1, 100000)},
        {"per_address_connections", integer(&ServerSettings::perAddressConnections, 0, 100000)},
        {"request_head_seconds", integer(&ServerSettings::requestHeadSeconds, 1, 3600)},
        {"keep_alive_requests", integer(&ServerSettings::keepAliveRequests, 1, 1000000)},
        {"drain_seconds", integer(&ServerSettings::drainSeconds, 0, 3600)},
        {"trusted_proxies",
         [](ServerSettings& s, const std::string& v, std::string*) {
             s.trustedProxies = v;
             return true;
         }},
        {"connection_timeout_seconds", integer(&ServerSettings::connectionTimeoutSeconds, 1, 3600)},
        {"max_body_bytes", integer(&ServerSettings::maxBodyBytes, 64, 1 << 20)},
        {"connection_memory_bytes", integer(&ServerSettings::connectionMemoryBytes, 4096, 1 << 22)},
        {"max_page_size", integer(&ServerSettings::maxPageSize, 1, 10000)},
        {"synchronous",
         [](ServerSettings& s, const std::string& v, std::string* e) {
             if (v != "normal" && v != "full") {
                 *e = "must be \"normal\" or \"full\"";
                 return false;
             }
             s.synchronous = v;
             return true;
         }},
    };
    const std::string key = canonicalKey(rawKey);
    auto it = kSetters.find(key);
    if (it == kSetters.end()) {
        *error = "unknown setting \"" + rawKey + "\"";
        return false;
    }
    std::string reason;
    if (!it->second(*this, value, &reason)) {
        // The signing key is never echoed back, not even in an error.
        *error = key + ": " + (key == "signing_key" ? std::string("must not be empty") : reason);
        return false;
    }
    return true;
}

bool ServerSettings::loadFile(const std::string& path, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        *error = path + ": cannot be read";
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const std::string content = trim(line);
        if (content.empty() || content[0] == '#') continue;
        const auto eq = content.find('=');
        std::string reason;
        if (eq == std::string::npos) {
            reason = "expected \"key = value\"";
        } else if (!set(trim(content.substr(0, eq)), trim(content.substr(eq + 1)), &reason)) {
            // reason already set
        } else {
            continue;
        }
        *error = path + ":" + std::to_string(number) + ": " + reason;
        return false;
    }
    return true;
}

bool ServerSettings::parseCommandLine(const std::vector<std::string>& args, bool* wantHelp,
                                      std::string* error) {
    *wantHelp = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--help" || args[i] == "-h") {
            *wantHelp = true;
            return true;
        }
        // "--config FILE" or "--config=FILE", like every other flag.
        if (args[i] == "--config") {
            if (i + 1 >= args.size()) {
                *error = "--config needs a file";
                return false;
            }
            if (!loadFile(args[i + 1], error)) return false;
        } else if (args[i].rfind("--config=", 0) == 0) {
            if (!loadFile(args[i].substr(9), error)) return false;
        }
    }
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg.rfind("--", 0) != 0 || arg.size() == 2) {
            *error = "unexpected argument \"" + arg + "\"";
            return false;
        }
        std::string key = arg.substr(2);
        std::string value;
        if (auto eq = key.find('='); eq != std::string::npos) {
            value = key.substr(eq + 1);
            key.resize(eq);
        } else if (i + 1 < args.size()) {
            value = args[++i];
        } else {
            *error = arg + " needs a value";
            return false;
        }
        if (key == "config") continue;
        if (!set(key, value, error)) return false;
    }
    return true;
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
    return true;
}

std::string ServerSettings::usage() {
    return "usage: hoofcharge-server [--listen HOST:PORT] [--db FILE] [--data-dir DIR]\n"
           "                         [--signing-key KEY] [--config FILE] [--SETTING VALUE]...\n"
           "Every setting is also a config file line \"setting = value\"; flags win.\n"
           "Settings: listen, db, data_dir, signing_key, daily_gift, new_player_gold,\n"
           "  pwhash_ops, pwhash_mem (number or min|interactive|moderate|sensitive),\n"
           "  max_concurrent_hashes, login_fail_limit_account, login_fail_limit_address,\n"
           "  login_fail_window_seconds, session_days, threads, max_connections,\n"
           "  per_address_connections, connection_timeout_seconds, max_body_bytes,\n"
           "  connection_memory_bytes, max_page_size, synchronous (normal|full).\n";
}

}  // namespace hoofserver
