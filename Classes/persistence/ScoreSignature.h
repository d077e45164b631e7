#pragma once
// The signature ("appkey") of a score upload: the MD5 digest, as 32 lowercase hexadecimal
// digits, of the player's id, gold, score and curpoints joined by "-", followed by "-" and
// the signing constant that the game server shares (GameConfig::scoreSigningKey). Static
// operations only; used on the main thread when a score upload is built. The signing text
// holds the constant and is never logged or kept.

#include <string>
#include <string_view>

class ScoreSignature {
public:
    // The appkey under GameConfig's signing constant.
    static std::string appKey(std::string_view id, std::string_view gold, std::string_view score,
                              std::string_view curpoints);
    // The same under an explicit constant (8 ASCII characters).
    static std::string appKey(std::string_view id, std::string_view gold, std::string_view score,
                              std::string_view curpoints, std::string_view signingKey);
};
