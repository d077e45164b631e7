// The PostgreSQL side of the seeding: one transaction that locks the seeded tables against
// other writers, streams the rows with COPY (text format) and sets the id sequence past
// the new ids, so that the server's next registration gets a fresh id.

#include <libpq-fe.h>

#include <memory>

#include "GameStore.h"
#include "SchemaSteps.h"
#include "Seeder.h"

namespace seedplayers {
namespace {

using Connection = std::unique_ptr<PGconn, decltype(&PQfinish)>;
using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

// Hands back the result whatever its status, so callers must check it; the unique_ptr clears it.
Result run(PGconn* c, const std::string& sql) {
    return Result(PQexec(c, sql.c_str()), &PQclear);
}

bool exec(PGconn* c, const std::string& sql, std::string* error) {
    Result r = run(c, sql);
    const auto status = PQresultStatus(r.get());
    // Accepting rows as success lets statements such as the setval SELECT in load go through here
    // too.
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return true;
    *error = PQerrorMessage(c);
    // libpq ends its messages with a newline, which would break up the caller's text.
    while (!error->empty() && error->back() == '\n')
        error->pop_back();
    return false;
}

// Gives 0 when the query fails. Inside load's transaction that does not go unnoticed: after a
// failed statement PostgreSQL rejects the following ones until the rollback.
std::int64_t number(PGconn* c, const char* sql) {
    Result r = run(c, sql);
    if (PQresultStatus(r.get()) != PGRES_TUPLES_OK || PQntuples(r.get()) != 1) return 0;
    return std::stoll(PQgetvalue(r.get(), 0, 0));
}

Existing existingPlayers(PGconn* c) {
    Existing e;
    e.players = number(c, "SELECT count(*) FROM accounts");
    e.maxId = number(c, "SELECT coalesce(max(id), 0) FROM accounts");
    e.maxCreated = number(c, "SELECT coalesce(max(created), 0) FROM accounts");
    // Only numbers of the form phoneFor writes are counted: 10000000042 yields serial 42, and
    // planSeeding continues at 43.
    e.maxSerial = number(c,
                         "SELECT coalesce(max(substr(phone, 4)::bigint), 0) FROM accounts "
                         "WHERE phone LIKE '100%' AND length(phone) = 11");
    return e;
}

// Name and definition of each index of the seeded tables that no constraint owns.
std::vector<std::pair<std::string, std::string>> secondaryIndexes(PGconn* c) {
    // Indexes behind PRIMARY KEY and UNIQUE share their constraint's name and are left out, since
    // DROP INDEX refuses them.
    Result r = run(c,
                   "SELECT i.indexname, i.indexdef FROM pg_indexes i "
                   "WHERE i.schemaname = current_schema() "
                   "AND i.tablename IN ('accounts', 'prop_levels') AND NOT EXISTS "
                   "(SELECT 1 FROM pg_constraint k WHERE k.conname = i.indexname)");
    std::vector<std::pair<std::string, std::string>> out;
    for (int row = 0; PQresultStatus(r.get()) == PGRES_TUPLES_OK && row < PQntuples(r.get()); ++row)
        out.emplace_back(PQgetvalue(r.get(), row, 0), PQgetvalue(r.get(), row, 1));
    return out;
}

// One field of COPY's text format: backslash, tab, newline and carriage return escaped.
void field(std::string* line, const std::string& text) {
    // In this format a tab ends a column, a newline ends a row and a backslash starts an escape,
    // so an unescaped one would shift or split the row. An empty text is added as nothing and
    // loads as an empty string, not as NULL.
    for (char ch : text) {
        switch (ch) {
            case '\\':
                *line += "\\\\";
                break;
            case '\t':
                *line += "\\t";
                break;
            case '\n':
                *line += "\\n";
                break;
            case '\r':
                *line += "\\r";
                break;
            default:
                *line += ch;
        }
    }
}

// Sends COPY data in pieces of about a megabyte.
class CopyStream {
public:
    // The connection is borrowed, and must be in COPY IN state whenever flush has data to send.
    CopyStream(PGconn* c) : m_c(c) {}
    std::string& buffer() { return m_buffer; }
    // Called between rows, so the buffer may pass 1,048,576 bytes by part of a row before it is
    // sent.
    bool flushIfFull() { return m_buffer.size() < (1 << 20) || flush(); }
    // An empty buffer counts as success. The buffer is cleared even when sending fails, so a
    // failed flush cannot be repeated and the COPY has to be given up.
    bool flush() {
        const bool ok = m_buffer.empty() ||
                        PQputCopyData(m_c, m_buffer.data(), static_cast<int>(m_buffer.size())) == 1;
        m_buffer.clear();
        return ok;
    }

private:
    PGconn* m_c;
    std::string m_buffer;
};

// Sends what is left in the buffer and ends the COPY. Queuing the data proves little: whether the
// server took the rows is known only from the result read afterwards.
bool finishCopy(PGconn* c, CopyStream& stream, const char* what, std::string* error) {
    if (!stream.flush() || PQputCopyEnd(c, nullptr) != 1) {
        *error = std::string("COPY ") + what + ": " + PQerrorMessage(c);
        return false;
    }
    Result r(PQgetResult(c), &PQclear);
    // libpq accepts the next command only after PQgetResult has returned null, so the remaining
    // results are drained here; the first one carries the verdict.
    while (Result extra{PQgetResult(c), &PQclear})
        ;
    if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) {
        *error = std::string("COPY ") + what + ": " + PQerrorMessage(c);
        return false;
    }
    return true;
}

// Loads both tables over one connection, accounts first. The order of the fields written below
// must match the column list of the COPY statement, as the text format carries no names.
bool streamPlayers(PGconn* c, const GeneratorSettings& plan, SeedReport* report,
                   std::string* error) {
    Result start = run(c,
                       "COPY accounts(id, phone, name, password_hash, gold, score, curpoints, "
                       "resurrection, gift_day, imei, imsi, channel_id, channel_name, created) "
                       "FROM STDIN");
    if (PQresultStatus(start.get()) != PGRES_COPY_IN) {
        *error = std::string("COPY accounts: ") + PQerrorMessage(c);
        return false;
    }
    PlayerGenerator generator(plan);
    // One object serves all rows; make overwrites every field and clears props.
    SeededPlayer p;
    CopyStream stream(c);
    // While the accounts COPY is open the connection can run no other command, so these rows are
    // collected in memory until finishCopy has closed it.
    std::string props;  // the prop rows wait for their own COPY
    for (std::int64_t i = 0; i < plan.count; ++i) {
        generator.make(i, &p);
        std::string& line = stream.buffer();
        line += std::to_string(p.id);
        for (const std::string* text : {&p.phone, &p.name, &p.passwordHash}) {
            line += '\t';
            field(&line, *text);
        }
        for (std::int64_t value : {p.gold, p.score, p.curpoints, p.resurrection}) {
            line += '\t';
            line += std::to_string(value);
        }
        for (const std::string* text :
             {&p.giftDay, &p.imei, &p.imsi, &p.channelId, &p.channelName}) {
            line += '\t';
            field(&line, *text);
        }
        line += '\t';
        line += std::to_string(p.created);
        line += '\n';
        for (const auto& [numberText, level] : p.props) {
            props += std::to_string(p.id) + '\t' + numberText + '\t' + std::to_string(level) + '\n';
            ++report->propRows;
        }
        if (!stream.flushIfFull()) {
            *error = std::string("COPY accounts: ") + PQerrorMessage(c);
            return false;
        }
    }
    if (!finishCopy(c, stream, "accounts", error)) return false;
    Result propStart = run(c, "COPY prop_levels(user_id, number, level) FROM STDIN");
    if (PQresultStatus(propStart.get()) != PGRES_COPY_IN) {
        *error = std::string("COPY prop_levels: ") + PQerrorMessage(c);
        return false;
    }
    CopyStream propStream(c);
    propStream.buffer() = std::move(props);
    return finishCopy(c, propStream, "prop_levels", error);
}

// Runs inside the transaction seedPostgres has opened and leaves commit or rollback to it. The
// lock comes before existingPlayers, so the highest id and serial cannot change between reading
// them and writing the new rows. Reading the tables stays possible meanwhile.
bool load(PGconn* c, const SeedRequest& request, SeedReport* report, std::string* error) {
    // The writes of a running server (registrations, uploads) wait until the seeding is done.
    if (!exec(c, "LOCK TABLE accounts, prop_levels IN SHARE ROW EXCLUSIVE MODE", error))
        return false;
    const Existing existing = existingPlayers(c);
    GeneratorSettings plan;
    if (!planSeeding(request, existing, report, &plan, error)) return false;
    // The definitions must be read before the drop, as they are the only source for the rebuild
    // below. An empty list also turns off the recount.
    const auto indexes = rebuildsIndexes(request, existing)
                             ? secondaryIndexes(c)
                             : std::vector<std::pair<std::string, std::string>>{};
    for (const auto& index : indexes) {
        // The escaped name is allocated by libpq, so it is freed before the early return; null
        // means that escaping failed.
        char* name = PQescapeIdentifier(c, index.first.c_str(), index.first.size());
        const bool dropped = name && exec(c, std::string("DROP INDEX ") + name, error);
        PQfreemem(name);
        if (!dropped) return false;
    }
    // Memory for building the indexes again; SET LOCAL ends with the transaction.
    if (!exec(c, "SET LOCAL maintenance_work_mem = '512MB'", error)) return false;
    // A bulk load: the board's counts are made afresh once, not kept row by row.
    const bool recount = !indexes.empty();
    if (recount && !exec(c, "SET LOCAL hoof.board_recount = 'on'", error)) return false;
    if (!streamPlayers(c, plan, report, error)) return false;
    // Building each index once over the finished rows replaces updating it for every row.
    for (const auto& index : indexes) {
        if (!exec(c, index.second, error)) return false;
    }
    if (recount && (!exec(c, "SET LOCAL hoof.board_recount = 'off'", error) ||
                    !exec(c, hoofserver::kBoardCountsRefill, error))) {
        return false;
    }
    // The next id handed out is max(id) + 1. With no accounts at all max(id) is NULL and setval
    // changes nothing. A rollback does not undo setval, so it comes last, after everything else in
    // the load has succeeded.
    return exec(c,
                "SELECT setval(pg_get_serial_sequence('accounts', 'id'), "
                "(SELECT max(id) FROM accounts))",
                error);
}

}  // namespace

bool seedPostgres(const SeedRequest& request, SeedReport* report, std::string* error) {
    // The server's own start-up path makes or migrates the schema.
    hoofserver::StoreOptions options;
    options.db = request.db;
    options.poolSize = 1;
    if (!hoofserver::GameStore::open(options, error)) return false;
    // Opened after GameStore::open has succeeded, so the tables are in place before load locks
    // them.
    Connection c(PQconnectdb(request.db.c_str()), &PQfinish);
    if (PQstatus(c.get()) != CONNECTION_OK) {
        *error = std::string("cannot connect: ") + PQerrorMessage(c.get());
        return false;
    }
    // Set before load, because planSeeding puts it into its refusal message. PQdb gives the
    // database name alone, which keeps the password in a URI out of messages.
    report->where = std::string("PostgreSQL database \"") + PQdb(c.get()) + "\"";
    std::string ignored;
    if (!exec(c.get(), "BEGIN", error)) return false;
    if (!load(c.get(), request, report, error)) {
        // The rollback's own error goes to a separate string, so the reason load gave is kept.
        exec(c.get(), "ROLLBACK", &ignored);
        return false;
    }
    // From here on the players stay, even if the ANALYZE below fails and the function returns
    // false.
    if (!exec(c.get(), "COMMIT", error)) return false;
    // Fresh planner statistics, as autovacuum would gather them on a grown database.
    return exec(c.get(), "ANALYZE accounts, prop_levels", error);
}

}  // namespace seedplayers
