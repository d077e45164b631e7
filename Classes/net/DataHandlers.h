#pragma once
// The server data handlers (plain functions): they fetch the leaderboard and the player's
// prop levels once per process, take the replies into GameGlobal (m_rankingList,
// m_propsList), keep the last good reply of each list in the settings store so that a
// later start without a network still shows them, and answer an accepted login report
// with the login log. dataRoutes() is the one list of the replies they take: Http routes
// the "GetScoreList", "GetPropsList" and "CommitInfo" replies (and the failures of the two
// lists, as empty text) straight to the handler of each, and dataReciveHttpInfo reads the
// same list. Main thread only, between frames.
//
// Every value read from a reply must be a JSON string; a list element with another kind
// of value where a string is read, or a prop level that is not a whole number, is skipped
// (logged), and the other elements keep their places.

#include <span>
#include <string>

// Settings keys of the stored copies: the last successful reply text of each list.
inline constexpr const char* kScoreListInfoKey = "ScoreListInfo";
inline constexpr const char* kPropsListInfoKey = "PropsListInfo";

// One reply the data handlers take: its request tag (RequestTag), its handler, and
// whether a failed request is handed to the handler as empty text.
struct DataRoute {
    const char* tag;
    void (*onReply)(const std::string& text);
    bool takesFailure;
};
// "GetScoreList", "GetPropsList", "CommitInfo".
std::span<const DataRoute> dataRoutes();

// Asks the server for the leaderboard unless it was loaded in this process.
void dataLoadScoreList();
// Asks the server for the current player's prop levels unless they were loaded in this
// process.
void dataLoadPropsList();
// A reply by its tag, through dataRoutes(): "GetScoreList" (with an account, the prop
// levels are asked for first), "GetPropsList", "CommitInfo"; other tags are ignored.
// Empty text: the request failed.
void dataReciveHttpInfo(const std::string& text, const std::string& tag);
// The leaderboard reply (empty: use the stored copy). A reply with "code" "1" replaces
// m_rankingList; anything else leaves it as it was.
void dataHandleScoreData(const std::string& text);
// The prop levels reply (empty: use the stored copy; with neither, the props cache stays
// as it was). The cache becomes the local props table with the levels of a "code" "1"
// reply applied to the matching props (each one's next price recomputed).
void dataHandlePropsData(const std::string& text);
// The login report's reply: with "code" "1" the login log is sent.
void commitRecv(const std::string& text);
