/*
 * Small helpers that keep no state of their own; the two random ones reseed the shared
 * engine::Random before they draw.
 */
#include "frame/MyTools.h"

#include "engine/Random.h"

std::string MyTools::IntToStr(int value) {
    return std::to_string(value);
}

std::string MyTools::LLIntToStr(long long value) {
    return std::to_string(value);
}

std::string MyTools::StrReplace(const std::string& text, const std::string& from,
                                const std::string& to, int n) {
    // An empty search text would match at the same position each time without moving start, and
    // the loop would never end.
    if (from.empty()) return text;
    std::string result;
    size_t start = 0;
    int occurrence = 0;
    for (size_t found = text.find(from); found != std::string::npos;
         found = text.find(from, start)) {
        ++occurrence;
        result.append(text, start, found - start);
        // With "a-b-c", "-" replaced by "+" and n = 2, the first match is copied back and the
        // second replaced, giving "a-b+c". An n above the number of matches leaves the text as it
        // was.
        result.append(n == 0 || occurrence == n ? to : from);
        // The search goes on behind the match in the original text, so a replacement that contains
        // `from` is not replaced again.
        start = found + from.size();
    }
    result.append(text, start, std::string::npos);
    return result;
}

std::string MyTools::createRandomString(int n) {
    engine::Random::seedWithTime();
    std::string result;
    for (int i = 0; i < n; ++i) {
        // Each character takes two draws, first its kind and then its value; n of 0 or less gives
        // an empty string.
        switch (engine::Random::nextMod(3)) {
            case 0:
                result += static_cast<char>('A' + engine::Random::nextMod(26));
                break;
            case 1:
                result += static_cast<char>('a' + engine::Random::nextMod(26));
                break;
            default:
                result += static_cast<char>('0' + engine::Random::nextMod(10));
                break;
        }
    }
    return result;
}

bool MyTools::isPureDigital(const std::string& text) {
    // Without this check the loop would accept empty text as a number.
    if (text.empty()) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

bool MyTools::isTephonenumber(const std::string& text) {
    return text.size() == 11 && isPureDigital(text) && text[0] == '1';
}

bool MyTools::isPointInRect(float x, float y, float rx, float ry, float w, float h) {
    return rx <= x && x <= rx + w && ry <= y && y <= ry + h;
}

int MyTools::getRandNumFromVector(const std::vector<int>& list) {
    engine::Random::seedWithTime();
    if (list.empty()) return -1;
    return list[static_cast<size_t>(engine::Random::nextMod(static_cast<int>(list.size())))];
}
