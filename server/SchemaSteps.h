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
// account id) cost about the same on a board of any size. Rows (span, score, block):
// span 64 counts the players of each band of 256 scores (score: score >> 8, block 0),
// span 63 those of each score (block 0), and spans 20, 15 and 10 those of each score and
// block of 2^20, 2^15 and 2^10 account ids (block: id >> span). The rows ahead of a player
// are then a sum over the higher bands, the higher scores of the player's band, and at
// most 2^5 blocks of spans 15 and 10 and (id >> 20) of span 20 within the player's score,
// plus at most 2^10 index entries. Triggers on accounts keep it in the transaction of
// every insert, delete and change of a score (on PostgreSQL taking the count rows in one
// order: span, then score, so two changes never wait for each other in a circle). A
// bulk load may count afresh with kBoardCountsRefill once done instead: on SQLite it drops
// the triggers meanwhile, on PostgreSQL it sets hoof.board_recount to 'on' (SET LOCAL).
extern const char* const kBoardCountsRefill;

}  // namespace hoofserver
