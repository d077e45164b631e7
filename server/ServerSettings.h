#pragma once
// Settings of the reference game server: where it listens, its database and data
// directory, the score signing constant, the account rules (daily gift, password hashing
// cost, login throttling) and the HTTP limits. Filled from the defaults below, then a
// "key = value" config file, then the command line (flags win over the file), both parsed
// by CLI11. One value, owned by main() or by a test, copied into the server when it
// starts.

#include <sodium.h>

#include <cstdint>
#include <string>
#include <vector>

namespace hoofserver {

struct ServerSettings {
    // Where to listen: "HOST:PORT" (IPv4) or "[HOST]:PORT" (IPv6); port 0 picks a free one.
    std::string listen = "127.0.0.1:8787";
    std::string db = "hoofcharge-server.db";
    std::string dataDir = "assets/Data";  // holds PropsList.json
    // The web build of the game served at /play/; empty: none (/play/ answers 404). main()
    // looks for a default when the setting is not given (see defaultWebRoots()).
    std::string webRoot;
    // The game's score signing constant (8 ASCII characters, the same text as the game's).
    std::string signingKey = "Hc8pG2bQ";
    // A file whose first line is the signing key (so that the key is on no command line
    // and in no world-readable config); wins over signing_key. HOOFCHARGE_SIGNING_KEY in
    // the environment stands for signing_key when neither the file nor a flag gives one.
    std::string signingKeyFile;

    std::int64_t dailyGift = 100;      // bones for the first login of a calendar day
    std::int64_t newPlayerGold = 300;  // bones of a new account (a new game record's value)

    // argon2id cost (libsodium crypto_pwhash_str). Production keeps the INTERACTIVE limits
    // (~0.1 s, 64 MiB per hash); tests set both to "min" so an account costs milliseconds.
    // Settable as a number or as "min", "interactive", "moderate", "sensitive".
    std::uint64_t pwhashOps = crypto_pwhash_OPSLIMIT_INTERACTIVE;
    std::uint64_t pwhashMem = crypto_pwhash_MEMLIMIT_INTERACTIVE;  // bytes
    int maxConcurrentHashes = 4;  // hashing beyond this waits (then answers "busy")

    int loginFailLimitAccount = 5;   // failed logins of one account from one address per window
    int loginFailLimitAddress = 20;  // failed logins from one address per window
    // Failed logins of one account per window from devices and addresses it does not know
    // (no device token of it, no session opened from there): a guesser spread over many
    // addresses gets no more tries than this, while the owner's known device or address is
    // not held by it.
    int loginFailLimitAccountTotal = 20;
    int loginFailWindowSeconds = 900;
    int sessionDays = 30;
    int deviceDays = 365;  // lifetime of a device token (the hc_device cookie)

    // Budgets per client address, an hour's worth at once at most: registrations, and the
    // change and login log writes (of guests per address, of an account per account).
    int registrationsPerAddressHour = 20;
    int logWritesPerAddressHour = 120;
    int logRetentionDays = 90;  // change and login log rows are kept this long
    // The game's chest bone award (its chestBoneAward): part of the bound on what one score
    // upload may add.
    int chestBoneAward = 100;

    int threads = 0;  // HTTP worker threads; 0 = one per core, at most 8
    // The HTTP worker threads `threads` stands for.
    int workerThreads() const;
    int maxConnections = 1024;
    int perAddressConnections = 32;  // 0 = no limit per client address
    int connectionTimeoutSeconds = 30;
    // A request (line, headers and body) must be complete this many seconds after its
    // request line arrived; a connection that sends nothing for keepAliveSeconds after
    // opening or after its previous reply is closed quietly.
    int requestHeadSeconds = 10;
    int keepAliveSeconds = 10;
    int keepAliveRequests = 100;  // requests per connection; the last reply closes it
    int drainSeconds = 10;        // at shutdown, how long requests in flight may take
    // Addresses of proxies (HAProxy) whose X-Forwarded-For names the client, comma-separated.
    std::string trustedProxies;
    int maxBodyBytes = 8192;
    int connectionMemoryBytes = 32768;  // request line, headers and buffers per connection
    int maxPageSize = 100;              // leaderboard rows per page at most
    // With PostgreSQL, other instances change the leaderboard unseen: an instance answers
    // it from a copy at most this old (0 = read it every time). With SQLite the copy is
    // exact (this process sees every change) and this is not used.
    int boardCacheMs = 1000;

    // SQLite synchronous mode in WAL: "normal" (default: a commit survives a crash of this
    // process; a power cut can lose the last commits but never corrupts the file) or "full"
    // (every commit is on disk before the reply).
    std::string synchronous = "normal";
    int dbPoolSize = 8;  // PostgreSQL connections of this instance at most
    // "on": the writes waiting at once share one transaction and one commit (each judged
    // alone); "off": one transaction per write.
    std::string groupCommit = "on";
    // PostgreSQL streaming replicas (URIs) that answer the leaderboard and the web pages
    // while they are at most replicaMaxLagMs behind the primary; the web pages' copies then
    // live that much less, so that what a page shows is still at most 5 s old.
    std::vector<std::string> dbReplicas;
    int replicaMaxLagMs = 2000;

    // What a command line asks for: run with these settings, print a text (the help page
    // or the version) and exit 0, or refuse it (exit 2) with the reason in `text`.
    struct CommandLine {
        enum class Outcome { Run, Print, Bad };
        Outcome outcome = Outcome::Run;
        std::string text;
    };

    // Applies a command line (without the program name): "--config FILE" is read first,
    // wherever it stands, then every flag wins over the file. Each setting is a flag
    // "--name VALUE" or "--name=VALUE" (dashes or underscores alike) and a config file
    // line "name = value" ('#' starts a comment line; no quoting: the value is the rest
    // of the line). The option table in ServerSettings.cpp is the one list of settings,
    // ranges, defaults and help texts.
    CommandLine parseCommandLine(const std::vector<std::string>& args);

    // Takes the key from signing_key_file when one is named. False with the reason.
    bool readSigningKeyFile(std::string* error);

    // Reads a config file alone (as "--config FILE"). False with the reason in *error.
    bool loadFile(const std::string& path, std::string* error);

    // Checks the values that only make sense together (called once before starting).
    bool validate(std::string* error) const;

    // The help page: every option with its argument, default and an example.
    static std::string usage();

    // Where the web build is looked for when web_root is not set: the build tree's
    // build-web/web beside this binary's source tree, then the installed share directory.
    static std::vector<std::string> defaultWebRoots();
};

}  // namespace hoofserver
