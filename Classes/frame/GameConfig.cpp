#include "frame/GameConfig.h"

#include <fstream>

#include "engine/Text.h"

namespace {

bool isPrintableAscii(const std::string& text) {
    for (unsigned char c : text) {
        if (c < 0x20 || c > 0x7e) return false;
    }
    return true;
}

}  // namespace

GameConfig& GameConfig::getInstance() {
    static GameConfig instance;
    return instance;
}

void GameConfig::reset() {
    *this = GameConfig();
}

bool GameConfig::set(const std::string& key, const std::string& value, std::string* error) {
    auto fail = [&](const std::string& reason) {
        if (error) *error = key + ": " + reason;
        return false;
    };
    if (key == "serverBaseUrl") {
        if (value.rfind("http://", 0) != 0 && value.rfind("https://", 0) != 0)
            return fail("must start with http:// or https://");
        serverBaseUrl = value;
        while (!serverBaseUrl.empty() && serverBaseUrl.back() == '/')
            serverBaseUrl.pop_back();
    } else if (key == "scoreSigningKey") {
        if (value.size() != 8 || !isPrintableAscii(value))
            return fail("must be 8 printable ASCII characters");
        scoreSigningKey = value;
    } else if (key == "cipherKey" || key == "cipherOldKey") {
        bool allowEmpty = key == "cipherOldKey";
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
        if (!engine::parseNumber(value, &seconds) || seconds <= 0)
            return fail("must be a number of seconds > 0");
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
    for (int number = 1; std::getline(in, line); ++number) {
        std::string content = engine::trim(line);
        if (content.empty() || content[0] == '#') continue;
        size_t equals = content.find('=');
        std::string reason;
        if (equals == std::string::npos) {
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
