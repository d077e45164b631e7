/*
 * Answers the game's HTTP requests: handle() finds the path in one route table, checks the method
 * and calls the handler, which reads the form fields, checks who is asking, calls the store and
 * turns its result into a JSON reply. A refusal by the game's rules goes out with status 200 and a
 * failure body, while malformed requests, busy hashing and database errors carry 4xx or 5xx.
 * start() has to succeed before requests are handled, since it loads the prop rules, opens the
 * store and makes the dummy hash and the device key. The handlers share the store, the hash slots,
 * two budgets and a board cache guarded by m_boardMutex.
 */
#include "GameService.h"

#include <sodium.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <optional>

#include "FormCodec.h"
#include "MD5.h"
#include "ReplyJson.h"

namespace hoofserver {
namespace {

// Texts the game shows to the player unchanged.
constexpr const char* kMsgBadPhone = "手机号输入有误，请重新输入";
constexpr const char* kMsgBadName = "昵称输入有误，限制四个汉字";
constexpr const char* kMsgBadPassword = "请输6位以上入密码";
constexpr const char* kMsgLongPassword = "密码过长，请重新输入";
constexpr const char* kMsgPhoneTaken = "该手机号已注册，请直接登录";
constexpr const char* kMsgLoginFailed = "账号或密码错误";
constexpr const char* kMsgThrottled = "登录失败次数过多，请稍后再试";
constexpr const char* kMsgNeedLogin = "登录已失效，请重新登录";
constexpr const char* kMsgBadSignature = "数据校验失败";
constexpr const char* kMsgBadValues = "数据有误，请重新提交";
constexpr const char* kMsgScoreLowered = "积分不能减少";
constexpr const char* kMsgLevelJump = "关卡数据有误";
constexpr const char* kMsgReplayed = "该成绩已提交";
constexpr const char* kMsgNoProp = "没有这个道具";
constexpr const char* kMsgTopLevel = "已到最高等级";
constexpr const char* kMsgTooFewBones = "骨头不足，无法升级";
constexpr const char* kMsgBusy = "服务器繁忙，请稍后再试";
constexpr const char* kMsgBadRequest = "请求格式有误";
constexpr const char* kMsgTooOften = "请求过于频繁，请稍后再试";
constexpr const char* kMsgBeyondPlay = "成绩超出可能范围，请重新登录";

constexpr std::size_t kMaxPasswordBytes = 256;
constexpr std::size_t kMaxDeviceFieldBytes = 128;
// An upload's curpoints has to lie between 1 and this value; checkUpload() enforces it.
constexpr int kTopLevel = 25;

// The success envelope of a reply without results.
constexpr const char* kEmptySuccess = R"({"code":"1","results":{}})";

// The message goes into the body for the player, the reason into logReason. Callers leave the
// status at 200 when a rule of the game refuses and pass another one for a malformed request, a
// busy server or a database failure.
ApiReply refuse(const std::string& message, std::string reason, int status = 200) {
    ApiReply reply;
    reply.status = status;
    reply.body = GameService::failureBody(message);
    reply.logReason = std::move(reason);
    return reply;
}

ApiReply okReply(std::string body) {
    ApiReply reply;
    reply.body = std::move(body);
    return reply;
}

ApiReply badRequest(std::string reason) {
    return refuse(kMsgBadRequest, std::move(reason), 400);
}

ApiReply internalError(std::string reason) {
    return refuse(kMsgBusy, std::move(reason), 500);
}

// Null means the field was not sent, which the callers tell apart from a field sent empty. The
// pointer leads into r.fields, so it is good only as long as the request is.
const std::string* field(const ApiRequest& r, const char* name) {
    auto it = r.fields.find(name);
    return it == r.fields.end() ? nullptr : &it->second;
}

using replyjson::validUtf8;

// The code points of a UTF-8 text that may not stand in a nickname: controls (C0, DEL, C1)
// and the bidirectional formatting marks that make a name read otherwise than it is
// stored (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069).
bool holdsControls(const std::string& text) {
    // The decoding does not check the byte sequence, so the text must have passed validUtf8()
    // first, as it has in registerAccount().
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        const int length = b < 0x80 ? 1 : b < 0xe0 ? 2 : b < 0xf0 ? 3 : 4;
        // The mask keeps the payload bits of the lead byte. For the bytes e2 80 ae the length is 3
        // and the mask 0x0f, which leaves 2; the two following bytes make it 0x80 and then 0x202e,
        // a mark that is refused.
        std::uint32_t cp = length == 1 ? b : b & (0x7f >> length);
        for (int k = 1; k < length && i + k < text.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3f);
        i += length;
        if (cp < 0x20 || (cp >= 0x7f && cp < 0xa0) || cp == 0x061c || cp == 0x200e ||
            cp == 0x200f || (cp >= 0x202a && cp <= 0x202e) || (cp >= 0x2066 && cp <= 0x2069)) {
            return true;
        }
    }
    return false;
}

// Passed along with each request for a hash slot. When no slot comes, login and registration
// answer 503, and the renewal of an old hash is skipped.
constexpr auto kHashWait = std::chrono::seconds(10);

bool isPhoneNumber(const std::string& text) {
    return text.size() == 11 && text[0] == '1' &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Optional device texts: missing is empty; too long or not UTF-8 is malformed.
bool readDevice(const ApiRequest& r, DeviceInfo* device, std::string* reason) {
    const std::pair<const char*, std::string*> fields[] = {{"imei", &device->imei},
                                                           {"imsi", &device->imsi},
                                                           {"channelid", &device->channelId},
                                                           {"channelname", &device->channelName}};
    for (const auto& [name, out] : fields) {
        if (const std::string* value = field(r, name)) {
            // The limit counts bytes, not characters. Fields ahead of the bad one have already
            // been written by then, so a caller may use the device only after a true result.
            if (value->size() > kMaxDeviceFieldBytes || !validUtf8(*value)) {
                *reason = std::string("field ") + name + " too long or not UTF-8";
                return false;
            }
            *out = *value;
        }
    }
    return true;
}

// An unkeyed 32-byte hash written as 64 hex digits. Login has this form stored and later requests
// look the session up by hashing their token the same way, so any change here leaves the existing
// sessions unfound. A fast hash is enough because the token itself is 256 random bits.
std::string hexHash(const std::string& token) {
    unsigned char digest[crypto_generichash_BYTES];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(token.data()),
                       token.size(), nullptr, 0);
    // Two digits a byte plus the closing NUL that sodium_bin2hex writes; the other hex buffers in
    // this code are sized the same way.
    char hex[sizeof digest * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}

}  // namespace

// The day is taken in the server's local time zone. login() hands it to the store along with the
// daily gift, so another time zone setting moves the moment at which a new day begins.
std::string GameService::calendarDay(std::int64_t now) {
    const std::time_t t = static_cast<std::time_t>(now);
    std::tm local{};
    // localtime_r fills the caller's own struct, where localtime would share one between the
    // worker threads.
    localtime_r(&t, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

// Members are initialised in the order the class declares them, not in the order of this list, so
// m_settings has to be declared ahead of the members built from it. With maxConcurrentHashes 8 and
// 6 worker threads, the hash slots are built with 8, 4 and 3. Handlers read the wall time through
// m_clock, in seconds.
GameService::GameService(ServerSettings settings)
    : m_settings(std::move(settings)),
      m_throttle{m_settings.loginFailLimitAccount, m_settings.loginFailLimitAddress,
                 m_settings.loginFailLimitAccountTotal, m_settings.loginFailWindowSeconds},
      m_clock([] { return static_cast<std::int64_t>(std::time(nullptr)); }),
      m_hashSlots(m_settings.maxConcurrentHashes, m_settings.maxConcurrentHashes / 2,
                  std::min(m_settings.maxConcurrentHashes, m_settings.workerThreads() / 2)),
      m_registrations(m_settings.registrationsPerAddressHour),
      m_logWrites(m_settings.logWritesPerAddressHour) {}

GameService::~GameService() = default;

std::string GameService::failureBody(const std::string& message) {
    return replyjson::failure(message);
}

// The order of the steps matters: libsodium has to be initialised before its random and hashing
// calls, the props have to be loaded before the progress bound asks for the highest price, and the
// store has to be open before the device key can be read from it. A false result means the service
// must not be used.
bool GameService::start(std::string* error) {
    if (sodium_init() < 0) {
        *error = "libsodium cannot start";
        return false;
    }
    if (!m_props.loadFile(m_settings.dataDir + "/PropsList.json", error)) return false;
    // What play can earn in a second: one row a second brings one bone (10 points), counted
    // twice over; a chest award (at most one a run) every ten seconds. Slack: one chest
    // award, the bones a chest's prop award lends the upload before the upgrade takes them
    // back (the dearest upgrade), and twice the largest chapter bonus (500).
    const std::int64_t chest = m_settings.chestBoneAward;
    // With a chest award of 50 and a dearest upgrade of 800, the bones may grow by 2 + 5 = 7 a
    // second with a slack of 50 + 200 + 800 = 1050. The division is in whole numbers, so an award
    // below 10 adds nothing to the rate.
    m_progressBound = {2 + chest / 10, chest + 200 + m_props.highestPrice(), 20, 1000, 86400};
    m_store = GameStore::open({m_settings.db, m_settings.synchronous, m_settings.dbPoolSize,
                               m_settings.groupCommit == "on", m_settings.dbReplicas,
                               m_settings.replicaMaxLagMs, m_settings.workerThreads()},
                              error);
    if (!m_store) return false;
    unsigned char secret[32];
    randombytes_buf(secret, sizeof secret);
    // login() checks the password against this hash when the phone number is unknown, so that case
    // costs a hash as well. The hashed password is 32 random bytes that are kept nowhere. Making
    // it here also shows at start whether the configured cost limits can be met.
    if (!hashPassword(std::string(reinterpret_cast<char*>(secret), sizeof secret), &m_dummyHash,
                      m_hashSlots.forLogin(kHashWait))) {
        *error = "cannot hash a password with the configured limits";
        return false;
    }
    randombytes_buf(secret, sizeof secret);
    char hex[sizeof secret * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, secret, sizeof secret);
    // The fresh random value is just an offer: the key put to use is whatever the store gives
    // back, which is why its length is checked and it is decoded again.
    const std::string key = m_store->serverSecret("device_token_key", hex);
    // Exactly 64 hex digits are wanted. With no end pointer given, sodium_hex2bin reports an error
    // at any character that is not a hex digit.
    if (key.size() != sizeof secret * 2 ||
        sodium_hex2bin(secret, sizeof secret, key.data(), key.size(), nullptr, nullptr, nullptr) !=
            0) {
        *error = "cannot read the device token key from the database";
        return false;
    }
    m_deviceKey.assign(reinterpret_cast<char*>(secret), sizeof secret);
    sodium_memzero(secret, sizeof secret);
    return true;
}

// Paths are compared whole, so a trailing slash makes an unknown path. The flag in each row says
// whether HEAD is answered too. methodOf(), takes(), allowOf() and handle() all read this one
// table, so a new row is enough to keep them in agreement.
const GameService::Route* GameService::routeOf(const std::string& path) {
    static const Route kRoutes[] = {
        {"/pig/login.json", "POST", false, &GameService::login},
        {"/pig/register.json", "POST", false, &GameService::registerAccount},
        {"/pig/changelog.json", "POST", false, &GameService::changeLog},
        {"/pig/loginlog.json", "POST", false, &GameService::loginLog},
        {"/pig/userscoretop.json", "GET", false, &GameService::scoreTop},
        {"/pig/proplist.json", "GET", false, &GameService::propList},
        {"/pig/propupgrade.json", "GET", false, &GameService::propUpgrade},
        {"/pig/score.json", "GET", false, &GameService::score},
        {"/health", "GET", true, &GameService::health},
    };
    for (const Route& route : kRoutes) {
        if (path == route.path) return &route;
    }
    return nullptr;
}

// Null stands for an unknown path.
const char* GameService::methodOf(const std::string& path) {
    const Route* route = routeOf(path);
    return route ? route->method : nullptr;
}

bool GameService::takes(const std::string& path, const std::string& method) {
    const Route* route = routeOf(path);
    return route && (method == route->method || (route->headToo && method == "HEAD"));
}

const char* GameService::allowOf(const std::string& path) {
    const Route* route = routeOf(path);
    // Unlike methodOf(), this gives a text for an unknown path too, so the result can go into a
    // header without a null check.
    if (!route) return "GET";
    return route->headToo ? "GET, HEAD" : route->method;
}

// An unknown path is 404, a known path with the wrong method 405. A HEAD request that is let
// through runs the same handler as GET and gets a reply with its body filled in.
ApiReply GameService::handle(const ApiRequest& r) {
    const Route* route = routeOf(r.path);
    if (!route) return refuse(kMsgBadRequest, "unknown path", 404);
    if (!takes(r.path, r.method)) return refuse(kMsgBadRequest, "wrong method", 405);
    return (this->*route->handler)(r);
}

// The slot comes in by value, so it lives until this returns and covers the whole hashing. An
// empty slot or a failure of libsodium, such as too little memory, gives false and leaves `hash`
// untouched. The text produced holds its own salt and cost settings, so verifying needs nothing
// besides it.
bool GameService::hashPassword(const std::string& password, std::string* hash,
                               HashSlots::Slot slot) {
    if (!slot) return false;
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, password.data(), password.size(), m_settings.pwhashOps,
                          m_settings.pwhashMem) != 0) {
        return false;
    }
    *hash = out;
    return true;
}

// A false result has two meanings that `busy` tells apart: the password is wrong, or no slot was
// had and the password was not judged at all. The slot is a local variable, so it is held until
// the check is done.
bool GameService::verifyPassword(const std::string& hash, const std::string& password, bool* busy) {
    const HashSlots::Slot slot = m_hashSlots.forLogin(kHashWait);
    *busy = !slot;
    return slot && crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

// The token is the user id, the time of issue and an HMAC-SHA256 over both, joined by dots: user
// 42 at second 1000 gets "42.1000." and 64 hex digits. No list of devices is needed, because
// trustedDevice() computes the token again from its first two parts. The fixed prefix in the
// message keeps these codes apart from others that might be made with the same key.
std::string GameService::deviceToken(std::int64_t userId, std::int64_t issued) const {
    const std::string subject = std::to_string(userId) + "." + std::to_string(issued);
    const std::string message = "hc-device:" + subject;
    unsigned char mac[crypto_auth_hmacsha256_BYTES];
    crypto_auth_hmacsha256(mac, reinterpret_cast<const unsigned char*>(message.data()),
                           message.size(),
                           reinterpret_cast<const unsigned char*>(m_deviceKey.data()));
    char hex[sizeof mac * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, mac, sizeof mac);
    return subject + "." + hex;
}

bool GameService::trustedDevice(const std::string& token, std::int64_t userId) const {
    const auto first = token.find('.');
    // Without a first dot `second` becomes npos too, so the one test below covers both dots.
    const auto second = first == std::string::npos ? first : token.find('.', first + 1);
    std::int64_t owner = 0;
    std::int64_t issued = 0;
    if (second == std::string::npos ||
        !FormCodec::parseCount(std::string_view(token).substr(0, first), &owner) ||
        !FormCodec::parseCount(std::string_view(token).substr(first + 1, second - first - 1),
                               &issued) ||
        owner != userId) {
        return false;
    }
    const std::int64_t age = m_clock() - issued;
    // A time of issue ahead of the clock is refused as well as one that is too old. With
    // deviceDays at 30, a token lasts 2592000 seconds.
    if (age < 0 || age > std::int64_t{m_settings.deviceDays} * 86400) return false;
    const std::string expected = deviceToken(userId, issued);
    // The whole token is compared, not just its code, so a spelling such as "042" for user 42
    // parses but does not match. sodium_memcmp reads the given length from both sides, so the
    // sizes have to be equal first; its time does not depend on where the texts differ.
    return token.size() == expected.size() &&
           sodium_memcmp(token.data(), expected.data(), expected.size()) == 0;
}

// The cheap checks come first, then the address's budget, then the costly hash and the insert
// last. A form with a mistake in it therefore costs the address nothing, and the budget bounds how
// many hashes one address can cause.
ApiReply GameService::registerAccount(const ApiRequest& r) {
    const std::string* phone = field(r, "acc");
    const std::string* password = field(r, "psw");
    const std::string* name = field(r, "name");
    if (!phone || !password || !name) return badRequest("acc, psw or name missing");
    DeviceInfo device;
    std::string reason;
    if (!readDevice(r, &device, &reason)) return badRequest(reason);
    if (!isPhoneNumber(*phone)) return refuse(kMsgBadPhone, "register: bad phone number");
    // Twelve bytes hold four Chinese characters of three bytes each; twelve ASCII letters pass
    // too. validUtf8() has to come before holdsControls(), which decodes without checking.
    if (name->empty() || name->size() > 12 || !validUtf8(*name) || holdsControls(*name)) {
        return refuse(kMsgBadName, "register: bad nickname");
    }
    if (password->size() < 6) return refuse(kMsgBadPassword, "register: short password");
    if (password->size() > kMaxPasswordBytes) {
        return refuse(kMsgLongPassword, "register: long password");
    }
    const std::string budgetKey = AddressBudget::keyOf(r.address);
    if (!m_registrations.take(budgetKey, m_clock())) {
        return refuse(kMsgTooOften, "register: the address's budget is spent");
    }
    std::string hash;
    if (!hashPassword(*password, &hash, m_hashSlots.forRegistration(kHashWait))) {
        m_registrations.giveBack(budgetKey);  // nothing was made: the try costs nothing
        return refuse(kMsgBusy, "register: hashing busy", 503);
    }
    std::int64_t id = 0;
    // Whether the phone number is taken is learned from the insert itself, not from a look-up
    // beforehand that a second registration could overtake. A taken number keeps its charge on the
    // budget.
    switch (m_store->insertAccount(*phone, *name, hash, m_settings.newPlayerGold, device, m_clock(),
                                   &id)) {
        case GameStore::Result::Ok:
            // The new account may belong on the board; the raised count makes scoreTop() drop its
            // copies when the store reports no generation of its own.
            ++m_ownBoardWrites;
            return okReply(kEmptySuccess);
        case GameStore::Result::Conflict:
            return refuse(kMsgPhoneTaken, "register: phone number taken");
        default:
            return internalError("register: database");
    }
}

// Nothing is stored here: the token's hash and the expiry go back through the pointers, and
// login() passes them to completeLogin(). The cookie's Max-Age and the stored expiry come from the
// same lifetime, so both run out together; 30 days are 2592000 seconds.
std::string GameService::newSession(std::int64_t now, std::string* tokenHash,
                                    std::int64_t* expires) const {
    unsigned char raw[32];  // 256 random bits
    randombytes_buf(raw, sizeof raw);
    char token[sizeof raw * 2 + 1];
    sodium_bin2hex(token, sizeof token, raw, sizeof raw);
    // Only a hash of the token is stored: a copy of the database opens no session.
    *tokenHash = hexHash(token);
    const std::int64_t lifetime = std::int64_t{m_settings.sessionDays} * 86400;
    *expires = now + lifetime;
    return std::string(kSessionCookie) + "=" + token +
           "; Path=/; Max-Age=" + std::to_string(lifetime) + "; HttpOnly; SameSite=Strict";
}

// The store opens an attempt first, then the session cookie or the password is judged, and
// completeLogin() closes the attempt and records the new session. An attempt that found no hash
// slot is cancelled; one with a wrong password is left standing, which is how it counts as a
// failure.
ApiReply GameService::login(const ApiRequest& r) {
    const std::string* phone = field(r, "acc");
    const std::string* password = field(r, "psw");
    if (!phone || !password) return badRequest("acc or psw missing");
    // One reading of the clock serves the throttle, the session check, the gift's day and both
    // cookies, so a login across midnight or an expiry sees a single time.
    const std::int64_t now = m_clock();
    // One reply for an unknown phone, a wrong password and a throttled account, so that
    // the replies tell nothing about which phone numbers have accounts.
    std::int64_t attempt = 0;
    const auto account = m_store->findAccountByPhone(*phone);
    // The account's own device or an address it logged in from is not held by the limit
    // over all addresses, so strangers cannot lock the owner out.
    const bool trusted = account && (trustedDevice(r.deviceToken, account->id) ||
                                     m_store->knownAddress(account->id, r.address, now));
    // The store rules on the attempt ahead of any hashing, so a throttled login takes no hash
    // slot.
    switch (m_store->beginLogin(*phone, r.address, now, m_throttle, trusted, &attempt)) {
        case GameStore::Result::Ok:
            break;
        case GameStore::Result::Throttled:
            return refuse(kMsgThrottled, "login: throttled");
        default:
            return internalError("login: database");
    }
    // A browser keeps no password: its title page logs in again with an empty password and
    // the session cookie of its last login, which stands in for the password while it is
    // valid and the account's own. Anything else is a wrong password, counted as one.
    const bool bySession = password->empty() && account && !r.sessionToken.empty() &&
                           m_store->sessionUser(hexHash(r.sessionToken), now) == account->id;
    bool busy = false;
    const std::string& hash = account ? account->passwordHash : m_dummyHash;
    // With an unknown phone number the dummy hash is checked and `account` then makes the result
    // false whatever the check said. A valid session skips the hashing altogether and leaves
    // `busy` false.
    const bool good = bySession || (verifyPassword(hash, *password, &busy) && account);
    // No password was judged, so the attempt is taken back; otherwise a busy server would use up
    // the player's allowed failures.
    if (busy) {
        m_store->cancelLogin(attempt);
        return refuse(kMsgBusy, "login: hashing busy", 503);
    }
    if (!good) return refuse(kMsgLoginFailed, "login: refused");
    // A hash made under other cost settings is renewed while the password is at hand.
    if (!bySession && crypto_pwhash_str_needs_rehash(hash.c_str(), m_settings.pwhashOps,
                                                     m_settings.pwhashMem) != 0) {
        // Failing to renew does not fail the login: the old hash still works, and the next login
        // by password tries again. A login by session is left out because its password is empty.
        std::string renewed;
        if (hashPassword(*password, &renewed, m_hashSlots.forLogin(kHashWait)))
            m_store->updatePasswordHash(account->id, renewed);
    }
    // The last two values, the token's hash and its expiry, are placeholders that newSession()
    // fills in below, so it has to run before completeLogin().
    LoginCompletion done{
        *phone, r.address, attempt, account->id, calendarDay(now), m_settings.dailyGift,
        now,    {},        0};
    ApiReply reply;
    reply.setCookie = newSession(now, &done.tokenHash, &done.expires);
    Account current;
    std::int64_t given = 0;
    // On failure the prepared reply is dropped together with its cookie, so the browser is not
    // handed a session the store did not confirm.
    if (m_store->completeLogin(done, &current, &given) != GameStore::Result::Ok) {
        return internalError("login: database");
    }
    // Each login issues a new device token, so its days count from the latest login. The cookie's
    // path limits it to the login request, whose handler is the one that reads it.
    reply.deviceCookie = std::string(kDeviceCookie) + "=" + deviceToken(current.id, now) +
                         "; Path=/pig/login.json; Max-Age=" +
                         std::to_string(std::int64_t{m_settings.deviceDays} * 86400) +
                         "; HttpOnly; SameSite=Strict";
    // The figures come from `current`, which completeLogin() filled in, not from the account read
    // at the start. Numbers are sent as JSON strings.
    reply.body = replyjson::success({{"id", std::to_string(current.id)},
                                     {"name", current.name},
                                     {"curpoints", std::to_string(current.curpoints)},
                                     {"gold", std::to_string(current.gold)},
                                     {"score", std::to_string(current.score)},
                                     {"resurrection", std::to_string(current.resurrection)},
                                     {"givegold", std::to_string(given)}});
    return reply;
}

// On true `userId` holds the id the request may act for; on false `refusal` is the finished reply.
// Id 0 stands for a guest and passes without a look at the session, but just where the caller
// allows guests.
bool GameService::authorize(const ApiRequest& r, bool guestAllowed, std::int64_t* userId,
                            ApiReply* refusal) {
    const std::string* text = field(r, "userid");
    if (!text || !FormCodec::parseCount(*text, userId)) {
        *refusal = badRequest("userid missing or not a number");
        return false;
    }
    if (*userId == 0 && guestAllowed) return true;
    const std::int64_t owner =
        r.sessionToken.empty() ? 0 : m_store->sessionUser(hexHash(r.sessionToken), m_clock());
    // The test for 0 is needed by itself: where guests are not allowed, a request with userid 0
    // and no session would otherwise compare 0 with 0 and pass.
    if (owner == 0 || owner != *userId) {
        *refusal =
            refuse(kMsgNeedLogin, owner == 0 ? "no valid session" : "session of another account");
        return false;
    }
    return true;
}

// Guests draw on the budget of their address, accounts on one of their own wherever they connect
// from. The word in front keeps the two kinds of key apart: user 42 counts under "account 42".
// Both kinds have the same hourly limit.
bool GameService::logWriteAllowed(const ApiRequest& r, std::int64_t userId) {
    const std::string key =
        userId == 0 ? AddressBudget::keyOf(r.address) : "account " + std::to_string(userId);
    return m_logWrites.take(key, m_clock());
}

// Called before each log write, so old rows go without a thread of their own, at most about once a
// minute. With a retention of 30 days, the cutoff handed to the store lies 2592000 seconds back.
void GameService::pruneLogsNow() {
    const std::int64_t now = m_clock();
    std::int64_t last = m_lastLogPrune.load();
    // The second condition covers a clock that was set back: without it, pruning would wait until
    // the time had caught up with `last` again.
    if (now - last < 60 && now >= last) return;
    // Of several threads that read the same `last`, one succeeds in the exchange and prunes; the
    // others go on to their own write.
    if (!m_lastLogPrune.compare_exchange_strong(last, now)) return;  // another thread does it
    m_store->pruneLogs(now - std::int64_t{m_settings.logRetentionDays} * 86400);
}

// Guests may write too, under user id 0. The budget is charged after the form has been checked, so
// a malformed request does not use it up, and before the pruning and the write, so a refused one
// causes neither.
ApiReply GameService::changeLog(const ApiRequest& r) {
    ApiReply refusal;
    ChangeLogEntry entry;
    if (!authorize(r, true, &entry.userId, &refusal)) return refusal;
    const std::pair<const char*, std::int64_t*> numbers[] = {{"score", &entry.score},
                                                             {"gold", &entry.gold},
                                                             {"curpoints", &entry.curpoints},
                                                             {"version", &entry.version}};
    for (const auto& [name, out] : numbers) {
        const std::string* value = field(r, name);
        if (!value) return badRequest(std::string(name) + " missing");
        // A missing field is a malformed request with status 400, while a field that holds no
        // count is refused with a message and status 200.
        if (!FormCodec::parseCount(*value, out))
            return refuse(kMsgBadValues, "changelog: bad numbers");
    }
    std::string reason;
    if (!readDevice(r, &entry.device, &reason)) return badRequest(reason);
    if (!logWriteAllowed(r, entry.userId)) {
        return refuse(kMsgTooOften, "changelog: the write budget is spent");
    }
    pruneLogsNow();
    entry.address = r.address;
    if (m_store->logChange(entry, m_clock()) != GameStore::Result::Ok) {
        return internalError("changelog: database");
    }
    return okReply(kEmptySuccess);
}

// Takes the same order as changeLog(): session or guest, form, budget, pruning, write. It records
// a login for the log and starts no session.
ApiReply GameService::loginLog(const ApiRequest& r) {
    ApiReply refusal;
    std::int64_t userId = 0;
    if (!authorize(r, true, &userId, &refusal)) return refusal;
    DeviceInfo device;
    std::string reason;
    if (!readDevice(r, &device, &reason)) return badRequest(reason);
    if (!logWriteAllowed(r, userId)) {
        return refuse(kMsgTooOften, "loginlog: the write budget is spent");
    }
    pruneLogsNow();
    if (m_store->logLogin(userId, device, r.address, m_clock()) != GameStore::Result::Ok) {
        return internalError("loginlog: database");
    }
    return okReply(kEmptySuccess);
}

// Serves one page of the board from a copy when there is a usable one, otherwise reads it from the
// store and keeps the result. No session is asked for, so the board is open to guests.
ApiReply GameService::scoreTop(const ApiRequest& r) {
    std::int64_t page = 1;
    std::int64_t pageSize = 30;
    const std::string* pageText = field(r, "pages");
    const std::string* sizeText = field(r, "pagesize");
    // A field left out keeps its default, which gives the first 30 rows. The page limit bounds the
    // offset handed to the store: page 3 with 30 rows skips 60.
    if ((pageText && !FormCodec::parseCount(*pageText, &page)) ||
        (sizeText && !FormCodec::parseCount(*sizeText, &pageSize)) || page < 1 ||
        page > 1'000'000 || pageSize < 1 || pageSize > m_settings.maxPageSize) {
        return badRequest("bad pages or pagesize");
    }
    const auto key = std::make_pair(page, pageSize);
    // The store knows every change (one SQLite process): a copy is good until the next
    // change. Otherwise other instances write too: a copy is good for board_cache_ms, or
    // until this instance itself takes an upload.
    const std::optional<std::uint64_t> known = m_store->boardGeneration();
    const std::uint64_t generation = known.value_or(m_ownBoardWrites.load());
    const bool cacheable = known || m_settings.boardCacheMs > 0;
    // Taken before the query, so a copy's age counts from before its rows were read. The steady
    // clock keeps a change of the wall clock from stretching or cutting that age.
    const auto now = std::chrono::steady_clock::now();
    const auto maxAge = std::chrono::milliseconds(m_settings.boardCacheMs);
    if (cacheable) {
        std::lock_guard lock(m_boardMutex);
        // One generation stands for all pages, since a single new score can shift the rows on any
        // of them; a change therefore empties the whole cache.
        if (m_boardGeneration != generation) {
            m_boardCache.clear();
            m_boardGeneration = generation;
        }
        if (auto it = m_boardCache.find(key);
            it != m_boardCache.end() && (known || now - it->second.made < maxAge)) {
            return okReply(*it->second.body);
        }
    }
    std::vector<BoardRow> rows;
    // The query runs without the lock, so a slow one does not hold up readers of other pages. The
    // price is that two requests for the same uncached page may both ask the store.
    if (m_store->topScores((page - 1) * pageSize, pageSize, &rows) != GameStore::Result::Ok) {
        return internalError("userscoretop: database");
    }
    std::string results = "[";
    for (const BoardRow& row : rows) {
        if (results.size() > 1) results += ',';
        replyjson::appendObject(results,
                                {{"username", row.name}, {"score", std::to_string(row.score)}});
    }
    results += ']';
    auto body = std::make_shared<const std::string>(replyjson::success(results));
    {
        // Only a board read under the generation it was read for is kept; a newer
        // upload has already cleared it or will clear it on the next read.
        std::lock_guard lock(m_boardMutex);
        // If the generation goes from 7 to 8 while the query runs, the rows may be from before or
        // after the change; they are still sent as this reply but not kept. The generation is
        // asked for again because the change may not have reached m_boardGeneration yet.
        if (cacheable && m_boardGeneration == generation &&
            m_store->boardGeneration().value_or(m_ownBoardWrites.load()) == generation) {
            // The client picks page and size and so the key; emptying the cache at 64 copies
            // bounds its memory without tracking which copy is oldest.
            if (m_boardCache.size() >= 64) m_boardCache.clear();
            m_boardCache[key] = {body, now};
        }
    }
    return okReply(*body);
}

// The generation is left as it is: an empty cache is enough to send the next scoreTop() to the
// store.
void GameService::forgetBoardCopies() {
    std::lock_guard lock(m_boardMutex);
    m_boardCache.clear();
}

// The reply goes through the rules rather than the stored levels, so it lists every prop in the
// rules' order, and a stored level whose prop has no rule is left out.
ApiReply GameService::propList(const ApiRequest& r) {
    ApiReply refusal;
    std::int64_t userId = 0;
    if (!authorize(r, false, &userId, &refusal)) return refusal;
    std::map<std::string, std::int64_t> levels;
    if (m_store->propLevels(userId, &levels) != GameStore::Result::Ok) {
        return internalError("proplist: database");
    }
    std::string results = "[";
    for (const auto& rule : m_props.rules()) {
        auto it = levels.find(rule.number);
        // A player without a stored level for this prop is shown at the rule's starting level.
        const std::int64_t level = it == levels.end() ? rule.initLevel : it->second;
        if (results.size() > 1) results += ',';
        replyjson::appendObject(results,
                                {{"number", rule.number}, {"curr_grade", std::to_string(level)}});
    }
    results += ']';
    return okReply(replyjson::success(results));
}

// This handler finds just the rule; the store compares level and bones and makes the change, and
// its result picks the reply. An unknown prop is refused before the store is asked.
ApiReply GameService::propUpgrade(const ApiRequest& r) {
    ApiReply refusal;
    std::int64_t userId = 0;
    if (!authorize(r, false, &userId, &refusal)) return refusal;
    const std::string* number = field(r, "number");
    if (!number) return badRequest("number missing");
    const PropRule* rule = m_props.find(*number);
    if (!rule) return refuse(kMsgNoProp, "propupgrade: unknown prop");
    std::int64_t level = 0;
    std::int64_t gold = 0;
    switch (m_store->upgradeProp(userId, *rule, &level, &gold)) {
        case GameStore::Result::Ok:
            return okReply(replyjson::success({{"number", rule->number},
                                               {"curr_grade", std::to_string(level)},
                                               {"gold", std::to_string(gold)}}));
        case GameStore::Result::TopLevel:
            return refuse(kMsgTopLevel, "propupgrade: top level");
        case GameStore::Result::TooFewBones:
            return refuse(kMsgTooFewBones, "propupgrade: too few bones");
        // The session was valid a moment ago but the account is no longer there, so the player is
        // sent to log in again.
        case GameStore::Result::NotFound:
            return refuse(kMsgNeedLogin, "propupgrade: account gone");
        default:
            return internalError("propupgrade: database");
    }
}

// A reply with an empty body means the upload is valid, and score() tests for exactly that. The
// caller must have made sure that userid is there, because it is used here without a check. For
// user 42 with 10 bones, score 300 and level 2, the signed text is "42-10-300-2-" followed by the
// signing key.
ApiReply GameService::checkUpload(const ApiRequest& r, Progress* upload,
                                  std::string* signature) const {
    const std::string* gold = field(r, "gold");
    const std::string* points = field(r, "score");
    const std::string* level = field(r, "curpoints");
    const std::string* appkey = field(r, "appkey");
    if (!gold || !points || !level || !appkey) return badRequest("score field missing");
    // The signature is checked over the texts exactly as sent, the way the game built it.
    *signature = MD5::hexDigest(*field(r, "userid") + "-" + *gold + "-" + *points + "-" + *level +
                                "-" + m_settings.signingKey);
    // The sizes have to match before sodium_memcmp may read both texts. The comparison is byte by
    // byte, so an appkey in the other letter case is refused.
    if (appkey->size() != signature->size() ||
        sodium_memcmp(appkey->data(), signature->data(), signature->size()) != 0) {
        return refuse(kMsgBadSignature, "score: bad signature");
    }
    // The numbers are parsed after the signature has matched, so a damaged upload is reported as a
    // bad signature. A level of 0 or 26 is refused here.
    if (!FormCodec::parseCount(*gold, &upload->gold) ||
        !FormCodec::parseCount(*points, &upload->score) ||
        !FormCodec::parseCount(*level, &upload->curpoints) || upload->curpoints < 1 ||
        upload->curpoints > kTopLevel) {
        return refuse(kMsgBadValues, "score: values out of range");
    }
    return {};
}

// A valid upload reaches the store in a single call that checks the session, the rules and the
// replay together, so nothing can change between check and write. An invalid one takes the longer
// way through authorize(), so that a player whose session has ended is told to log in instead of
// being told about the values.
ApiReply GameService::score(const ApiRequest& r) {
    std::int64_t userId = 0;
    const std::string* id = field(r, "userid");
    if (!id || !FormCodec::parseCount(*id, &userId))
        return badRequest("userid missing or not a number");
    Progress upload;
    std::string signature;
    const ApiReply invalid = checkUpload(r, &upload, &signature);
    if (!invalid.body.empty()) {
        // The session is judged first, as for every request that names a user.
        ApiReply refusal;
        return authorize(r, false, &userId, &refusal) ? invalid : refusal;
    }
    // A valid upload: the write checks the session itself, in its own transaction.
    if (userId == 0 || r.sessionToken.empty()) return refuse(kMsgNeedLogin, "no valid session");
    Progress after;
    // The signature goes along so that the store can tell an upload it has already accepted;
    // sending the same one twice ends in Replayed.
    const GameStore::Result stored = m_store->applyScore(
        userId, hexHash(r.sessionToken), upload, signature, m_clock(), m_progressBound, &after);
    // Raised before the reply is sent, so a player who opens the board right after an upload is
    // not served this instance's older copy.
    if (stored == GameStore::Result::Ok) ++m_ownBoardWrites;
    switch (stored) {
        case GameStore::Result::Ok:
            // The reply carries the values as the store holds them after the write, not those of
            // the upload.
            return okReply(replyjson::success({{"gold", std::to_string(after.gold)},
                                               {"score", std::to_string(after.score)},
                                               {"curpoints", std::to_string(after.curpoints)}}));
        case GameStore::Result::NoSession:
            return refuse(kMsgNeedLogin, "no valid session of this account");
        case GameStore::Result::ScoreLowered:
            return refuse(kMsgScoreLowered, "score: lower than stored");
        case GameStore::Result::LevelJump:
            return refuse(kMsgLevelJump, "score: level raised by more than one");
        case GameStore::Result::Replayed:
            return refuse(kMsgReplayed, "score: replay of an accepted upload");
        case GameStore::Result::BeyondPlay:
            return refuse(kMsgBeyondPlay,
                          "score: adds more bones or score than play can earn since the last "
                          "upload or login");
        case GameStore::Result::NotFound:
            return refuse(kMsgNeedLogin, "score: account gone");
        default:
            return internalError("score: database");
    }
}

ApiReply GameService::health(const ApiRequest&) {
    // A server that is shutting down answers 503 ahead of the database check, so whoever polls
    // this path can stop sending it requests while it still works off the others.
    if (m_draining) return refuse(kMsgBusy, "health: stopping", 503);
    if (!m_store->ping()) return refuse(kMsgBusy, "health: database unreachable", 503);
    const std::string replicas = m_store->replicaState();
    // The state of the replicas is reported when there is one, but it does not alter the status: a
    // server whose main database answers counts as healthy.
    if (replicas.empty()) return okReply(replyjson::success({{"database", "ok"}}));
    return okReply(replyjson::success({{"database", "ok"}, {"replicas", replicas}}));
}

}  // namespace hoofserver
