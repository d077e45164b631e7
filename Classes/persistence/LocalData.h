#pragma once
// The guest's progress on the device (static operations only, no state of its own): which
// item lies under which key of the save store (WRFileUtils), the value cipher on every
// number stored (DataHide), the prop tables under "Data/", and local time helpers. Read
// when a guest game starts; written only in guest mode. Main thread only.
//
// A stored number that does not decipher to pure digits (damaged, edited, another key)
// is ignored in favour of the default; the item is moved aside first (WRFileUtils), so the
// next save cannot overwrite it unseen.
//
// Only a game that has loaded the save (initLocalData, which marks it in GameGlobal) may
// write the guest's progress over it: a save from a record that was never loaded would
// replace the player's progress with a fresh guest's.

#include <ctime>
#include <string>
#include <vector>

#include "frame/PlayerInfo.h"
#include "frame/PropsInfo.h"

class LocalData {
public:
    // Item keys, used exactly as they stand.
    static constexpr const char* kPlayerIdKey = "156413d131315i6315";
    static constexpr const char* kCurpointsKey = "20s5t45n31i3o15p3";
    static constexpr const char* kGoldKey = "64d631l32o31g31";
    static constexpr const char* kScoreKey = "2146e131r32o13c12s103";
    static constexpr const char* kPropLevelPrefix = "201546";
    static constexpr const char* kPropLevelSuffix = "5161l36e1v31e1l321";

    // The id of the player who last reached the chapter map, stored plain.
    static void setPlayerId(const std::string& id);
    static std::string getPlayerId();

    // A new record with the stored curpoints, gold and score; all defaults when no
    // curpoints item is stored.
    static PlayerInfo getLocalPlayerInfo();
    // Stores curpoints, gold and score, each enciphered, as one set (WRFileUtils::saveFiles):
    // after a crash the three are all old or all new.
    static void saveLocalPlayerInfo(const PlayerInfo& info);

    // The prop's stored level, or its initLevel.
    static std::string getPropsLevel(const PropsInfo& prop);
    // Bones for the next upgrade (upgradeBase + upgradeStep x level), "" at maxLevel.
    static std::string getPropsGold(const PropsInfo& prop);
    // Stores each prop's level, enciphered, under its own key; the levels as one set.
    static void saveLocalPropsInfoList(const std::vector<PropsInfo>& list);
    // Both of the above as one set: the levels bought and the bones paid for them are
    // saved together or not at all.
    static void saveLocalProgress(const PlayerInfo& info, const std::vector<PropsInfo>& list);
    // The props of "Data/PropsList.json" with stored levels and prices; empty when the
    // table is missing or does not parse.
    static std::vector<PropsInfo> getLocalPropsInfoList();
    // GameGlobal's m_playerInfo and m_propsList from the two above; marks the save as
    // loaded (GameGlobal::m_guestSaveLoaded).
    static void initLocalData();

    // Points of the prop's next upgrade step from "Data/<id>points.json"; "" at maxLevel or
    // when the table does not parse.
    static std::string getPropsPoints(const PropsInfo& prop);
    // The probability of "Data/1001result.json" for levels 1..11; "5" otherwise.
    static std::string getHouseProbByLevel(const std::string& level);
    // From "Data/1003result.json" for the level: the monster count when `selector` is
    // non-zero, else the damage (2 and 3 when the table does not parse).
    static int getRocketResult(const std::string& level, int selector);

    // Local date and time as "year/month/day/hour/minute/second", no leading zeros.
    static std::string getLocalTime();
    // Local calendar fields of `seconds` since the epoch (0: now).
    static int getYear(std::time_t seconds = 0);
    static int getMonth(std::time_t seconds = 0);
    static int getDay(std::time_t seconds = 0);

    static std::string propLevelKey(const PropsInfo& prop);
};
