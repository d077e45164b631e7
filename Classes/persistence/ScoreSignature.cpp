/*
 * Builds the signing text from the four upload fields and the constant and hashes it with MD5; the
 * overload without a constant only supplies GameConfig's.
 */
#include "persistence/ScoreSignature.h"

#include "frame/GameConfig.h"
#include "persistence/MD5.h"

std::string ScoreSignature::appKey(std::string_view id, std::string_view gold,
                                   std::string_view score, std::string_view curpoints) {
    return appKey(id, gold, score, curpoints, GameConfig::getInstance().scoreSigningKey);
}

std::string ScoreSignature::appKey(std::string_view id, std::string_view gold,
                                   std::string_view score, std::string_view curpoints,
                                   std::string_view signingKey) {
    std::string text;
    text.reserve(id.size() + gold.size() + score.size() + curpoints.size() + signingKey.size() + 4);
    // Every field is followed by "-", the last one too: 7, 20, 300 and 4 give "7-20-300-4-", and
    // the constant then follows directly.
    for (std::string_view part : {id, gold, score, curpoints}) {
        text.append(part);
        text.push_back('-');
    }
    text.append(signingKey);
    std::string key = MD5::hexDigest(text);
    // The signing text holds the shared constant: wipe it before the memory goes back.
    volatile char* wipe = text.data();
    // Writing through a volatile pointer keeps the compiler from dropping stores to a buffer about
    // to be freed.
    for (std::size_t i = 0; i < text.size(); ++i)
        wipe[i] = 0;
    return key;
}
