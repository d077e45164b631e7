#pragma once
// Board queries that both backends run as they stand (SQLite reads "$1" as its first
// parameter too).

namespace hoofserver {

// One player's row and rank in topScores' order ($1: the account id): 1 plus the rows put
// before it, from board_counts: the higher bands of 256 scores, the higher scores of its
// band, the earlier id blocks of its own score (2^20, 2^15, 2^10), then at most 2^10 index
// entries.
inline constexpr const char* kPlayerRankQuery =
    "SELECT a.id, a.name, a.score, a.curpoints, 1 "
    "+ (SELECT coalesce(sum(players), 0) FROM board_counts "
    "   WHERE span = 64 AND score > (a.score >> 8)) "
    "+ (SELECT coalesce(sum(players), 0) FROM board_counts "
    "   WHERE span = 63 AND score > a.score AND score < (((a.score >> 8) + 1) << 8)) "
    "+ (SELECT coalesce(sum(players), 0) FROM board_counts "
    "   WHERE span = 20 AND score = a.score AND block < (a.id >> 20)) "
    "+ (SELECT coalesce(sum(players), 0) FROM board_counts "
    "   WHERE span = 15 AND score = a.score AND block >= ((a.id >> 20) << 5) "
    "   AND block < (a.id >> 15)) "
    "+ (SELECT coalesce(sum(players), 0) FROM board_counts "
    "   WHERE span = 10 AND score = a.score AND block >= ((a.id >> 15) << 5) "
    "   AND block < (a.id >> 10)) "
    "+ (SELECT count(*) FROM accounts b WHERE b.score = a.score "
    "   AND b.id >= ((a.id >> 10) << 10) AND b.id < a.id) "
    "FROM accounts a WHERE a.id = $1";

}  // namespace hoofserver
