#pragma once
// The numbers and texts by which the game finds things at run time, in one list: the tag
// of each screen's scene (and of the screen layer inside it), by which a server reply
// finds the screen that takes it; the tags of the requests sent to the server; and the
// node tags of the overlays that are looked up by tag. Http's routing table, the screens
// and the data handlers all use these names, so a tag is changed in one place.

namespace SceneTag {
constexpr int kFirstPage = 0;    // title page
constexpr int kGameLogin = 1;    // login screen
constexpr int kGameRegist = 2;   // registration screen
constexpr int kChooseLayer = 3;  // chapter map
constexpr int kPayAndTask = 5;   // daily tasks
constexpr int kPropsHouse = 7;   // props house
constexpr int kGameScene = 8;    // the run
}  // namespace SceneTag

namespace RequestTag {
constexpr const char* kLogin = "Login";
constexpr const char* kRegist = "Regist";
constexpr const char* kCommitInfo = "CommitInfo";
constexpr const char* kRecordLogin = "recordLogin";
constexpr const char* kGetScoreList = "GetScoreList";
constexpr const char* kGetPropsList = "GetPropsList";
constexpr const char* kPropsUpgrade = "PropsUpgrade";
constexpr const char* kChestUpgradeBlood = "ChestUpgradeBlood";
constexpr const char* kChestUpgradeRun = "ChestUpgradeRun";
constexpr const char* kPutScore = "PutScore";
constexpr const char* kPutScoreForUpblood = "PutScoreForUpblood";
constexpr const char* kPutScoreForUpRun = "PutScoreForUpRun";
}  // namespace RequestTag

namespace NodeTag {
constexpr int kMsgBox = 10000;   // the message box on the running scene (at most one)
constexpr int kLoading = 10001;  // the loading overlay on the running scene
constexpr int kChestUI = -96;    // the chest award panel on the run layer
}  // namespace NodeTag
