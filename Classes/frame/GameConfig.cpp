/*
 * Checks settings that arrive as text and stores them in one shared object. loadFile cuts a file
 * into key and value pairs and hands them to set, which chooses the rule by key and assigns a
 * field only once the value has passed. A refused value therefore leaves the field as it was. The
 * reason travels back through error, and loadFile puts the path and line number in front of it.
 */
#include "frame/GameConfig.h"

#include <fstream>

#include "engine/Text.h"

namespace {

bool isPrintableAscii(const std::string& text) {
    // Reading the bytes as unsigned puts those from 0x80 up above 0x7e, so UTF-8 letters are
    // refused. An empty text passes, which is why set tests the length separately.
    for (unsigned char c : text) {
        if (c < 0x20 || c > 0x7e) return false;
    }
    return true;
}

// The longest HTTP time-out a setting may ask for: far beyond any real request, and far
// below where seconds turned into milliseconds would overflow into "no limit".
constexpr double kMaxHttpTimeoutSeconds = 3600;

bool isHostCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.';
}

// "http[s]://HOST[:PORT][/PATH]": HOST a name, an IPv4 address or a bracketed IPv6
// address, PORT 1-65535. Empty when the URL is usable, else the reason.
std::string urlProblem(const std::string& url) {
    // rfind with position 0 can match only at the start, so this is a prefix test. The result is
    // the length of the prefix to cut off, with 0 meaning that neither matched.
    size_t scheme = url.rfind("https://", 0) == 0 ? 8 : url.rfind("http://", 0) == 0 ? 7 : 0;
    if (scheme == 0) return "must start with http:// or https://";
    std::string rest = url.substr(scheme);
    std::string authority = rest.substr(0, rest.find_first_of("/?#"));
    std::string host = authority;
    std::string port;
    // The bracketed form needs its own branch because the colons inside the address would
    // otherwise be taken for the one before the port.
    if (!authority.empty() && authority[0] == '[') {
        size_t close = authority.find(']');
        if (close == std::string::npos) return "the IPv6 address lacks its closing ']'";
        host = authority.substr(1, close - 1);
        if (host.empty() || host.find_first_not_of("0123456789abcdefABCDEF:.") != std::string::npos)
            return "\"" + host + "\" is not an IPv6 address";
        std::string after = authority.substr(close + 1);
        if (!after.empty() && after[0] != ':') return "unexpected text after the IPv6 address";
        if (!after.empty()) port = after.substr(1);
        if (!after.empty() && port.empty()) return "the port after ':' is missing";
    } else {
        size_t colon = authority.find(':');
        if (colon != std::string::npos) {
            host = authority.substr(0, colon);
            port = authority.substr(colon + 1);
            if (port.empty()) return "the port after ':' is missing";
        }
        if (host.empty()) return "names no host";
        for (char c : host)
            if (!isHostCharacter(c)) return "\"" + host + "\" is not a host name or address";
    }
    int number = 0;
    // An empty port here means that no ':' was given, since a colon with nothing after it has
    // already been refused.
    if (!port.empty() && (!engine::parseNumber(port, &number) || number < 1 || number > 65535))
        return "port \"" + port + "\" is not a port number 1-65535";
    return {};
}

}  // namespace

GameConfig& GameConfig::getInstance() {
    static GameConfig instance;
    return instance;
}

// Assigning a fresh object keeps the member initialisers as the only place for defaults, and
// references from getInstance stay valid.
void GameConfig::reset() {
    *this = GameConfig();
}

bool GameConfig::set(const std::string& key, const std::string& value, std::string* error) {
    auto fail = [&](const std::string& reason) {
        if (error) *error = key + ": " + reason;
        return false;
    };
    if (key == "serverBaseUrl") {
        if (std::string problem = urlProblem(value); !problem.empty()) return fail(problem);
        serverBaseUrl = value;
        while (!serverBaseUrl.empty() && serverBaseUrl.back() == '/')
            serverBaseUrl.pop_back();
    } else if (key == "scoreSigningKey") {
        if (value.size() != 8 || !isPrintableAscii(value))
            return fail("must be 8 printable ASCII characters");
        scoreSigningKey = value;
    } else if (key == "cipherKey" || key == "cipherOldKey") {
        bool allowEmpty = key == "cipherOldKey";
        // Only cipherOldKey may be empty; otherwise both keys share the rule of exactly 16 bytes.
        if (!(allowEmpty && value.empty()) && (value.size() != 16 || !isPrintableAscii(value)))
            return fail("must be 16 printable ASCII characters");
        (key == "cipherKey" ? cipherKey : cipherOldKey) = value;
    } else if (key == "screenshotFileName") {
        if (value.empty() || value.find('/') != std::string::npos || value == "." || value == "..")
            return fail("must be a plain file name");
        screenshotFileName = value;
    } else if (key == "tcpServerAddress") {
        if (value.empty()) return fail("must not be empty");
        tcpServerAddress = value;
    } else if (key == "tcpServerPort") {
        int port = 0;
        if (!engine::parseNumber(value, &port) || port < 1 || port > 65535)
            return fail("must be a port number 1-65535");
        tcpServerPort = port;
    } else if (key == "chestBoneAward") {
        int bones = 0;
        if (!engine::parseNumber(value, &bones) || bones < 0)
            return fail("must be a whole number >= 0");
        chestBoneAward = bones;
    } else if (key == "httpConnectTimeout" || key == "httpTotalTimeout") {
        double seconds = 0;
        // Written as !(seconds > 0) so that NaN is refused too: comparisons with NaN are false,
        // and the upper limit alone would let it through.
        if (!engine::parseNumber(value, &seconds) || !(seconds > 0) ||
            seconds > kMaxHttpTimeoutSeconds)
            return fail("must be a number of seconds in (0, 3600]");
        (key == "httpConnectTimeout" ? httpConnectTimeout : httpTotalTimeout) = seconds;
    } else {
        return fail("unknown setting");
    }
    return true;
}

bool GameConfig::loadFile(const std::string& path, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        if (error) *error = path + ": cannot be opened";
        return false;
    }
    std::string line;
    // Blank and comment lines are counted as well, so the number reported matches the line seen in
    // an editor.
    for (int number = 1; std::getline(in, line); ++number) {
        std::string content = engine::trim(line);
        if (content.empty() || content[0] == '#') continue;
        // The first '=' separates key from value, so "a = b=c" gives key "a" and value "b=c".
        size_t equals = content.find('=');
        std::string reason;
        if (equals == std::string::npos) {
            // The setting is applied inside the next condition: success reaches continue, while
            // both kinds of failure drop through to the report below.
            reason = "expected key = value";
        } else if (!set(engine::trim(content.substr(0, equals)),
                        engine::trim(content.substr(equals + 1)), &reason)) {
            // reason filled by set()
        } else {
            continue;
        }
        if (error) *error = path + ":" + std::to_string(number) + ": " + reason;
        return false;
    }
    return true;
}
