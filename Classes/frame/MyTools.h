#pragma once
// Text and number helpers used all over the game (static operations only): decimal
// conversions, replacing in text, random strings, digit and phone-number checks, a
// rectangle test and a random pick from a list.

#include <string>
#include <vector>

class MyTools {
public:
    static std::string IntToStr(int value);
    static std::string LLIntToStr(long long value);
    // Replaces every occurrence of `from` by `to` when n is 0, else only the n-th (from 1).
    static std::string StrReplace(const std::string& text, const std::string& from,
                                  const std::string& to, int n);
    // n random characters, each an upper-case letter, a lower-case letter or a digit.
    static std::string createRandomString(int n);
    static bool isPureDigital(const std::string& text);
    // 11 digits, the first of them "1".
    static bool isTephonenumber(const std::string& text);
    // Edges included.
    static bool isPointInRect(float x, float y, float rx, float ry, float w, float h);
    // A random element; -1 for an empty list.
    static int getRandNumFromVector(const std::vector<int>& list);
};
