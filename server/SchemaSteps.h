#pragma once
// The database schema of both backends as numbered steps: step n (index n - 1) takes a
// database from schema version n - 1 to n. Each backend runs the steps it has not run yet
// at start-up, each in one transaction, and records the version it reached in its
// schema_version table; both backends always stand at the same version numbers. A new
// step is appended to both lists and kSchemaVersion raised; a step is never edited once
// released.

#include "GameStore.h"

namespace hoofserver {

extern const char* const kSqliteSchemaSteps[kSchemaVersion];
extern const char* const kPostgresSchemaSteps[kSchemaVersion];

// board_counts (step 4) lets a rank or a deep page of the board (score descending, then
// account id) cost about the same on a board of any size: for each score it holds the
// players of that score (span 63: block 0), of each block of 2^20 account ids (span 20:
// block id >> 20) and of each block of 2^10 (span 10: block id >> 10). The rows ahead of a
// player are then the sum over the higher scores (one row each), over at most 2^10 blocks
// of each span within the player's score, and at most 2^10 index entries. Triggers on
// accounts keep it in the transaction of every insert, delete and change of a score; a
// bulk load may count afresh with kBoardCountsRefill once done instead: on SQLite it drops
// the triggers meanwhile, on PostgreSQL it sets hoof.board_recount to 'on' (SET LOCAL).
extern const char* const kBoardCountsRefill;

}  // namespace hoofserver
