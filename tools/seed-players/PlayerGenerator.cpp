/*
 * Computes one complete player row per call. make restarts the random state from the seed and the
 * index, then fills the row in a fixed order, drawing from next directly or through unit, below,
 * digits, nickname and filledHash. All of these advance the same m_state, so adding, removing or
 * reordering a draw changes the values drawn after it. Nothing random carries over from one index
 * to another, so rows can be made in any order.
 */
#include "PlayerGenerator.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <ctime>

#include "GameService.h"

namespace seedplayers {
namespace {

constexpr int kTopLevel = 25;

// Characters players put in nicknames (three bytes each in UTF-8: four fit the server's
// twelve-byte limit).
constexpr std::array<const char*, 64> kHan = {
    "小", "大", "狗", "猪", "猫", "龙", "虎", "飞", "天", "星", "月", "云", "风", "雨", "雪", "花",
    "草", "木", "金", "火", "水", "土", "山", "海", "王", "李", "张", "刘", "陈", "杨", "黄", "赵",
    "快", "跑", "冲", "锋", "骨", "头", "宝", "贝", "乐", "笑", "酷", "萌", "帅", "美", "强", "勇",
    "红", "蓝", "白", "黑", "青", "紫", "东", "西", "南", "北", "春", "夏", "秋", "冬", "一", "二"};
constexpr std::array<const char*, 16> kLatin = {"pig",  "dog", "run",   "hoof", "bone",  "lucky",
                                                "king", "ace", "star",  "moon", "tiger", "cool",
                                                "max",  "leo", "happy", "zz"};
// make also derives channelId from the position here (1115 plus the index), so reordering the
// names changes which id each one goes with.
constexpr std::array<const char*, 4> kChannels = {"墨川网盟", "应用商店", "官方", "渠道一"};

std::string base64(const unsigned char* bytes, std::size_t size) {
    // The longest input is the 32-byte digest: its 43 characters and the terminating zero fit.
    char out[64];
    sodium_bin2base64(out, sizeof out, bytes, size, sodium_base64_VARIANT_ORIGINAL_NO_PADDING);
    return out;
}

}  // namespace

// Serial 42 gives 10000000042, 11 characters. A serial above kMaxPhoneSerial would make the number
// longer; planSeeding refuses such a plan beforehand.
std::string phoneFor(std::int64_t serial) {
    char text[16];
    std::snprintf(text, sizeof text, "%s%08lld", kPhonePrefix, static_cast<long long>(serial));
    return text;
}

PlayerGenerator::PlayerGenerator(GeneratorSettings settings) : m_settings(std::move(settings)) {
    // Reads m_settings because the parameter has been moved from. The memory cost is written in
    // KiB: 64 << 20 bytes and 2 operations give $argon2id$v=19$m=65536,t=2,p=1$.
    m_hashPrefix = "$argon2id$v=19$m=" + std::to_string(m_settings.pwhashMemBytes / 1024) +
                   ",t=" + std::to_string(m_settings.pwhashOps) + ",p=1$";
}

// splitmix64: fast, and good enough for spreading values (nothing here is a secret).
std::uint64_t PlayerGenerator::next() {
    std::uint64_t z = (m_state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

std::string PlayerGenerator::digits(int count) {
    std::string text(static_cast<std::size_t>(count), '0');
    for (char& c : text)
        c = static_cast<char>('0' + below(10));
    return text;
}

std::string PlayerGenerator::nickname() {
    const double kind = unit();
    std::string name;
    if (kind < 0.6) {
        const std::int64_t length = 1 + below(4);
        for (std::int64_t i = 0; i < length; ++i)
            name += kHan[static_cast<std::size_t>(below(kHan.size()))];
    } else if (kind < 0.85) {
        // At most five letters and four digits: nine bytes.
        name = kLatin[static_cast<std::size_t>(below(kLatin.size()))];
        name += std::to_string(below(10000));
    } else {
        name = std::string(kHan[static_cast<std::size_t>(below(kHan.size()))]) +
               kHan[static_cast<std::size_t>(below(kHan.size()))] + std::to_string(below(1000));
    }
    return name;  // at most 12 bytes, as the server allows
}

// The stored form of an argon2id hash (as libsodium writes it) with a random salt and a
// random digest: a password nobody knows, so the account cannot be logged in to.
std::string PlayerGenerator::filledHash() {
    unsigned char salt[16];
    unsigned char digest[32];
    for (unsigned char* bytes : {salt, digest}) {
        const std::size_t size = bytes == salt ? sizeof salt : sizeof digest;
        // Each draw supplies eight bytes, so the salt takes two draws and the digest four.
        for (std::size_t i = 0; i < size; i += 8) {
            const std::uint64_t word = next();
            std::copy_n(reinterpret_cast<const unsigned char*>(&word),
                        std::min<std::size_t>(8, size - i), bytes + i);
        }
    }
    return m_hashPrefix + base64(salt, sizeof salt) + "$" + base64(digest, sizeof digest);
}

void PlayerGenerator::make(std::int64_t index, SeededPlayer* p) {
    m_state = m_settings.seed * 0x2545f4914f6cdd1dULL + static_cast<std::uint64_t>(index);
    next();
    p->id = m_settings.firstId + index;
    p->phone = phoneFor(m_settings.firstPhone + index);
    p->name = nickname();
    // The first players take the known hashes and skip the six draws of filledHash, so their later
    // values also depend on whether they have a known hash.
    const auto known = static_cast<std::size_t>(index);
    p->passwordHash =
        known < m_settings.knownHashes.size() ? m_settings.knownHashes[known] : filledHash();
    // Most players stay in the first chapters; a few reach the last level.
    const double reach = unit();
    // Squaring favours low levels: a reach of 0.5 gives 25 * 0.25 = 6.25, cut to 6, so level 7. A
    // reach below 0.2 stays on level 1.
    p->curpoints = 1 + std::min<std::int64_t>(kTopLevel - 1,
                                              static_cast<std::int64_t>(kTopLevel * reach * reach));
    const std::int64_t won = p->curpoints - 1;
    // Half of the players on level 1 have no score. With six levels won the score is 10 * (360 +
    // 0..269), so 3600 to 6290.
    p->score = won == 0 && unit() < 0.5 ? 0 : 10 * (won * 60 + below(won * 40 + 30));
    p->gold = 300 + won * 40 + below(won * 120 + 200);
    p->resurrection = unit() < 0.8 ? 0 : 1 + below(3);
    const std::int64_t span =
        std::max<std::int64_t>(0, m_settings.createdTo - m_settings.createdFrom);
    // The floor of 1 avoids a division by zero when a single player is made. Five players over a
    // span of 100 seconds are registered at offsets 0, 25, 50, 75 and 100.
    const std::int64_t count = std::max<std::int64_t>(1, m_settings.count - 1);
    p->created = m_settings.createdFrom +
                 static_cast<std::int64_t>(static_cast<double>(span) * static_cast<double>(index) /
                                           static_cast<double>(count));
    // For the last player no time is left after registration; the bound of 1 then makes below
    // return 0 instead of dividing by zero.
    const std::int64_t seen =
        p->created + below(std::max<std::int64_t>(1, m_settings.createdTo - p->created));
    p->giftDay = unit() < 0.1 ? "" : hoofserver::GameService::calendarDay(seen);
    const bool device = unit() < 0.9;
    p->imei = device ? "86" + digits(13) : "";
    p->imsi = device ? "460" + digits(12) : "";
    const std::size_t channel = static_cast<std::size_t>(below(kChannels.size()));
    p->channelId = device ? std::to_string(1115 + channel) : "";
    p->channelName = device ? kChannels[channel] : "";
    p->props.clear();
    for (const hoofserver::PropRule& rule : m_settings.props) {
        // Further on, more props upgraded; a level at its initial value is not stored.
        if (unit() > 0.15 + 0.03 * static_cast<double>(won)) continue;
        // A rule without room above its initial level is skipped, as below needs a positive bound.
        // From initial level 1 and maximum 5, the stored level is 2 to 5.
        const std::int64_t room = rule.maxLevel - rule.initLevel;
        if (room <= 0) continue;
        p->props.emplace_back(rule.number, rule.initLevel + 1 + below(room));
    }
}

}  // namespace seedplayers
