// seed-players: fills a game server database with N realistic players, fast, so that the
// scale tests and benchmarks can run on boards of 10^4 to 10^7 players. See
// scripts/seed-players --help.

#include <sodium.h>

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>

#include "GameStore.h"
#include "Seeder.h"

namespace {

using namespace seedplayers;

// Holds the command line as parsed. CLI11 gets references to these fields, so the values here are
// the defaults when an option is absent. The two cost fields stay text until buildRequest resolves
// them, since each may be a name or a number.
struct Options {
    std::int64_t count = 0;
    std::string db;
    bool append = false;
    std::uint64_t seed = 1;
    std::string dataDir = "assets/Data";
    std::string passwordFile;
    std::int64_t passwordPlayers = 1;
    std::string pwhashOps = "interactive";
    std::string pwhashMem = "interactive";
};

// The server's names of the argon2id cost levels, or a number.
bool costOf(const std::string& text, bool memory, std::uint64_t* value) {
    // Each pair is operations first, memory second; the memory flag picks the half, so "moderate"
    // gives a different number for each of the two options.
    const std::map<std::string, std::pair<std::uint64_t, std::uint64_t>> levels = {
        {"min", {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN}},
        {"interactive", {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE}},
        {"moderate", {crypto_pwhash_OPSLIMIT_MODERATE, crypto_pwhash_MEMLIMIT_MODERATE}},
        {"sensitive", {crypto_pwhash_OPSLIMIT_SENSITIVE, crypto_pwhash_MEMLIMIT_SENSITIVE}}};
    if (auto it = levels.find(text); it != levels.end()) {
        *value = memory ? it->second.second : it->second.first;
        return true;
    }
    // Text that is not a level name is read as a plain number. stoull throws on text without
    // leading digits and on a number too large for its type; both end as false.
    try {
        std::size_t used = 0;
        *value = std::stoull(text, &used);
        // stoull stops at the first character it cannot use: "3x" gives 3 with used = 1 against a
        // size of 2, so it is refused although *value has been written. Callers must ignore *value
        // after false.
        return used == text.size();
    } catch (const std::exception&) {
        return false;
    }
}

// The known password: the first line of the file (the file keeps it off the command line,
// where every user of the machine could read it).
bool readPassword(const std::string& path, std::string* password, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    // getline fails on a missing or empty file. A file whose first line is blank passes here and
    // is refused by the length check below.
    if (!in || !std::getline(in, *password)) {
        *error = "--password-file " + path + ": cannot read a line";
        return false;
    }
    // Binary mode keeps the carriage return of a CRLF file; left in, it would become part of the
    // hashed password.
    if (!password->empty() && password->back() == '\r') password->pop_back();
    // The limits count bytes, not characters: three two-byte UTF-8 letters already make 6.
    if (password->size() < 6 || password->size() > 256) {
        *error = "--password-file " + path + ": the password must have 6 to 256 bytes";
        return false;
    }
    return true;
}

// One hash per player, each with its own salt, as the server makes them at registration.
bool knownHashes(const Options& o, const SeedRequest& request, std::vector<std::string>* hashes,
                 std::string* error) {
    // Without a password file the list stays empty, and that counts as success.
    if (o.passwordFile.empty()) return true;
    std::string password;
    if (!readPassword(o.passwordFile, &password, error)) return false;
    // Capped at the number of players written: N = 10 with --password-players 50 makes 10 hashes.
    // printReport repeats this formula and must stay in step with it.
    const std::int64_t count = std::min(o.passwordPlayers, o.count);
    for (std::int64_t i = 0; i < count; ++i) {
        char out[crypto_pwhash_STRBYTES];
        // Every call draws a random salt and runs argon2id in full, so the time grows with the
        // number of known players and the hashes differ between runs even with the same --seed. A
        // nonzero result usually means that the memory could not be had.
        if (crypto_pwhash_str(out, password.data(), password.size(), request.pwhashOps,
                              request.pwhashMemBytes) != 0) {
            *error = "cannot hash the password with the given --pwhash-ops/--pwhash-mem";
            return false;
        }
        hashes->push_back(out);
    }
    sodium_memzero(password.data(), password.size());
    return true;
}

// Gathers everything the loaders need before a database is touched; a failure here makes the tool
// exit with 2.
bool buildRequest(const Options& o, SeedRequest* request, std::string* error) {
    request->db = o.db;
    request->count = o.count;
    request->append = o.append;
    request->seed = o.seed;
    request->now = static_cast<std::int64_t>(std::time(nullptr));
    // The costs must be resolved before knownHashes below, which reads them from the request.
    if (!costOf(o.pwhashOps, false, &request->pwhashOps) ||
        !costOf(o.pwhashMem, true, &request->pwhashMemBytes)) {
        *error =
            "--pwhash-ops and --pwhash-mem take min, interactive, moderate, sensitive or a number";
        return false;
    }
    hoofserver::PropsTable props;
    if (!props.loadFile(o.dataDir + "/PropsList.json", error)) return false;
    request->props = props.rules();
    // Hashing comes last because it can be slow: a wrong cost or an unreadable props file is
    // reported first.
    return knownHashes(o, *request, &request->knownHashes, error);
}

void printReport(const Options& o, const SeedReport& r, double seconds) {
    // Ids are taken as one unbroken run, both ends included: a first id of 501 and 1000 players
    // end at 1500.
    const std::int64_t lastId = r.firstId + o.count - 1;
    std::printf(
        "seed-players: %lld players written to %s in %.1f s (%.0f a second)%s\n",
        static_cast<long long>(o.count), r.where.c_str(), seconds, o.count / seconds,
        r.existing ? (", after its " + std::to_string(r.existing) + " players").c_str() : "");
    std::printf("seed-players: ids %lld-%lld, phones %s-%s, %lld prop levels\n",
                static_cast<long long>(r.firstId), static_cast<long long>(lastId),
                phoneFor(r.firstPhone).c_str(), phoneFor(r.firstPhone + o.count - 1).c_str(),
                static_cast<long long>(r.propRows));
    // The known passwords belong to the first players of the run, so their phones start at
    // firstPhone. Both numbers are at least 1 by the option checks, so the range is never empty.
    if (!o.passwordFile.empty()) {
        const std::int64_t known = std::min(o.passwordPlayers, o.count);
        std::printf("seed-players: the password of %s logs in %s-%s (%lld players)\n",
                    o.passwordFile.c_str(), phoneFor(r.firstPhone).c_str(),
                    phoneFor(r.firstPhone + known - 1).c_str(), static_cast<long long>(known));
    }
}

// The tool's work; main() below turns an exception (out of memory, a database driver's)
// into a message and status 1 rather than an abort.
int seedPlayers(int argc, char** argv) {
    Options o;
    CLI::App app{
        "Fills a hoofcharge-server database with N realistic players, in one transaction."};
    // The lower bound keeps the "first + count - 1" sums in the report from ending before they
    // start.
    app.add_option("N", o.count, "players to write")
        ->required()
        ->check(CLI::Range(std::int64_t{1}, kMaxPhoneSerial));
    app.add_option("--db", o.db, "an SQLite file (made when missing) or a postgresql:// URI")
        ->required();
    app.add_flag("--append", o.append,
                 "a database that holds players already gets N more after them (else: refused)");
    app.add_option("--seed", o.seed, "players are a function of the seed (default 1)");
    app.add_option("--data-dir", o.dataDir, "the server's data directory (PropsList.json)");
    app.add_option("--password-file", o.passwordFile,
                   "the first line is a password that the first --password-players players get");
    app.add_option("--password-players", o.passwordPlayers, "default 1")
        ->check(CLI::PositiveNumber);
    app.add_option("--pwhash-ops", o.pwhashOps, "argon2id cost as the server's setting");
    app.add_option("--pwhash-mem", o.pwhashMem, "argon2id memory as the server's setting");
    app.footer(
        "Seeded players have the phone numbers 100xxxxxxxx. Without --password-file none can log "
        "in: each stores an argon2id hash of a password nobody knows. The load holds the "
        "database's "
        "write lock until it commits: stop an SQLite server first (a PostgreSQL server goes on "
        "answering reads; its writes wait).");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help also arrives here as a ParseError; exit() prints the text and returns 0 for it.
        // CLI11's various error codes all become 2.
        return app.exit(e) == 0 ? 0 : 2;  // a bad argument exits 2, as the server's do
    }
    // Must run before buildRequest, which may hash. A result of 1 means already initialised, so
    // only a negative one is a failure.
    if (sodium_init() < 0) {
        std::fprintf(stderr, "seed-players: libsodium cannot start\n");
        return 1;
    }
    SeedRequest request;
    std::string error;
    if (!buildRequest(o, &request, &error)) {
        std::fprintf(stderr, "seed-players: %s\n", error.c_str());
        return 2;
    }
    // Started after the hashing, so the reported rate measures the load alone; a steady clock is
    // not moved by changes to the system time.
    const auto started = std::chrono::steady_clock::now();
    SeedReport report;
    // The form of --db alone picks the loader. Both take the same request and fill the same
    // report, which is read only after success.
    const bool ok = hoofserver::GameStore::isPostgresUri(o.db)
                        ? seedPostgres(request, &report, &error)
                        : seedSqlite(request, &report, &error);
    if (!ok) {
        std::fprintf(stderr, "seed-players: %s\n", error.c_str());
        return 1;
    }
    printReport(o, report,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    return 0;
}

}  // namespace

// Exit status: 0 for success or help, 2 for bad arguments or input, 1 when libsodium, the load or
// an exception stops the work.
int main(int argc, char** argv) {
    try {
        return seedPlayers(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "seed-players: %s\n", e.what());
        return 1;
    }
}
