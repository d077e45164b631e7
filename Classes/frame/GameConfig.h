#pragma once
// Build-time settings of the game in one place: server address, score signing constant,
// cipher keys, screenshot name, TCP message server, chest bone award, HTTP time-outs.
// Filled from the defaults below, then a config file, then the command line; game code
// reads them through GameConfig::getInstance() and never hard-codes them where used.
// Only the main thread changes it, before the first scene starts.

#include <string>

class GameConfig {
public:
    static GameConfig& getInstance();

    std::string serverBaseUrl = "http://127.0.0.1:8787";
    std::string scoreSigningKey = "Hc8pG2bQ";    // 8 characters, shared with the server
    std::string cipherKey = "kP3$vL9qT7!mZ2wx";  // 16 printable ASCII characters
    std::string cipherOldKey;                    // empty: stored values need no moving
    std::string screenshotFileName = "hoofcharge_share.png";
    std::string tcpServerAddress = "127.0.0.1";
    int tcpServerPort = 2323;
    int chestBoneAward = 100;
    double httpConnectTimeout = 10.0;  // seconds
    double httpTotalTimeout = 30.0;    // seconds

    // Sets one setting by its file key (the member name, e.g. "serverBaseUrl").
    // Returns false with a reason in *error for an unknown key or a bad value.
    bool set(const std::string& key, const std::string& value, std::string* error);

    // Reads "key = value" lines (a line starting with '#' is a comment). Stops at the first bad
    // line and names it in *error ("file:line: reason"); settings read before it stay.
    bool loadFile(const std::string& path, std::string* error);

    // Back to the built-in defaults (tests).
    void reset();
};
