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

}  // namespace hoofserver
