#pragma once
// The one shared state object of the game: the player record, the server lists the menus
// show, the level and pig tables, the counters of the run in progress and the registry
// through which the objects of a run find one another. A singleton built on first use by
// getInstance() and deleted by destroyInstance(); a Node only for its reference count,
// never added to a scene. Main thread only.
//
// Registry: each entry holds a strong reference. A setter retains the new object and
// releases the old one (setting the same object again changes nothing); nothing clears an
// entry, so the last run's objects stay alive until the next run registers its own. The
// registered classes belong to later parts of the game, so the entries (RegistryEntry) are
// stored as nodes and the typed accessors are templates resolved where those classes are
// complete.

#include <deque>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/Node.h"
#include "frame/PigsProperties.h"
#include "frame/PlannedRow.h"
#include "frame/PlayerInfo.h"
#include "frame/PointsInfo.h"
#include "frame/PropsInfo.h"
#include "frame/RankingInfo.h"

class GameScene;
class SpeedControl;
class RoadRun;
class ClassPerson;
class PigFactory;
class GameInterface;
class BigBoss;

// One entry of GameGlobal's registry: a strong reference to the object of class
// `Registered`, kept as a node so that only the class's name is needed here. get and set
// take the class itself and nothing else, checked when the accessor is compiled.
template <typename Registered>
class RegistryEntry {
public:
    template <typename T>
    T* get() const {
        static_assert(std::is_same_v<T, Registered>, "the registry holds one class per entry");
        return static_cast<T*>(m_node.get());
    }
    template <typename T>
    void set(T* object) {
        static_assert(std::is_same_v<T, Registered>, "the registry holds one class per entry");
        m_node = object;
    }

private:
    engine::RefPtr<engine::Node> m_node;
};

class GameGlobal : public engine::Node {
public:
    static GameGlobal* getInstance();
    static void destroyInstance();

    int m_isOnline = 0;  // 1: server account; 0: guest, progress in the local save store
    // The guest's save was read into m_playerInfo and m_propsList (LocalData::initLocalData)
    // in this process: only then may a guest's progress be written over it.
    bool m_guestSaveLoaded = false;
    PlayerInfo m_playerInfo;
    std::vector<PointsInfo> m_pointsInfo;
    std::vector<PigsProperties> m_pigsProperties;
    std::vector<RankingInfo> m_rankingList;
    std::vector<PropsInfo> m_propsList;
    int m_runLevel = 0;     // level (1-25) of the run in progress or of the last run
    int m_runBones = 0;     // bones eaten in the run in progress
    int m_runChests = 0;    // chests awarded in the run in progress
    int m_upgradeCost = 0;  // bones price of the upgrade whose request is in flight
    bool m_propsListLoaded = false;
    bool m_scoreListLoaded = false;
    // Rows decided beforehand (tests, the script's `row`): the spawners of this and later
    // runs lay them first, in order, each instead of a drawn row.
    std::deque<PlannedRow> m_plannedRows;
    // The award of the chest a planned row laid (see PlannedRow::chestAward); -1 none.
    int m_plannedChestAward = -1;

    // Registry accessors. `T` is fixed to the registered class; it is a template parameter
    // only so that this header needs no more than the class's name.
    template <typename T = GameScene>
    T* getGameLayer() const {
        return m_gameLayer.get<T>();
    }
    template <typename T = GameScene>
    void setGameLayer(std::type_identity_t<T>* layer) {
        m_gameLayer.set<T>(layer);
    }
    template <typename T = SpeedControl>
    T* getSpeedControl() const {
        return m_speedControl.get<T>();
    }
    template <typename T = SpeedControl>
    void setSpeedControl(std::type_identity_t<T>* control) {
        m_speedControl.set<T>(control);
    }
    template <typename T = RoadRun>
    T* getRoadRun() const {
        return m_roadRun.get<T>();
    }
    template <typename T = RoadRun>
    void setRoadRun(std::type_identity_t<T>* road) {
        m_roadRun.set<T>(road);
    }
    template <typename T = ClassPerson>
    T* getPerson() const {
        return m_person.get<T>();
    }
    template <typename T = ClassPerson>
    void setPerson(std::type_identity_t<T>* person) {
        m_person.set<T>(person);
    }
    template <typename T = PigFactory>
    T* getPigFactory() const {
        return m_pigFactory.get<T>();
    }
    template <typename T = PigFactory>
    void setPigFactory(std::type_identity_t<T>* factory) {
        m_pigFactory.set<T>(factory);
    }
    template <typename T = GameInterface>
    T* getGameInterface() const {
        return m_gameInterface.get<T>();
    }
    template <typename T = GameInterface>
    void setGameInterface(std::type_identity_t<T>* hud) {
        m_gameInterface.set<T>(hud);
    }
    template <typename T = BigBoss>
    T* getBoss() const {
        return m_boss.get<T>();
    }
    template <typename T = BigBoss>
    void setBoss(std::type_identity_t<T>* boss) {
        m_boss.set<T>(boss);
    }

    // Resets the counters of a new run (bones and chests eaten).
    void initData();

    // A copy of the first prop whose id equals `id`, else of the last prop of the cache;
    // an empty record when the cache is empty.
    PropsInfo getPropsById(const std::string& id) const;
    // Replaces the first prop whose id equals `id`; nothing changes when none does.
    void setPropsById(const PropsInfo& info, const std::string& id);

    // Lane geometry (design units), lanes 0 (left) to 4 (right); other lane numbers give
    // the centre line. Start points lie at y 643, end points at the bottom edge.
    engine::Vec2 getStartPosByRoadNum(int lane) const;
    engine::Vec2 getEndPosByRoadNum(int lane) const;

    // A one-button message box with `text` over the running scene, the scene dimmed.
    void showMsg(const std::string& text);
    // Plays a sound effect when the setting "IsTurnOnEffect" is on.
    static void playEffect(const std::string& path);

    // Clears the stored best stars of levels 1-25.
    static void cleanPointsStarNum();
    // Stars (0-3) of chapter `chapter` (1-5) from its five levels' stored counts.
    int getBigPointsStarNum(int chapter) const;
    // Settings key of a level's best star count.
    static std::string starKey(int level);

    // Level table: reloads "Data/PointsInfo.json"; a missing or damaged file leaves it empty.
    void getPointsData();
    // Row `level` - 1 of the level table (loaded when empty); a zero record, logged, when
    // the level is not in the table.
    PointsInfo getPointsInfo(int level);
    // Pig table: reloads "Data/PigsProperties.json".
    void getPigsData();
    // The first pig kind with that id, else the table's first row (loaded when empty); a
    // zero record, logged, when the table is empty.
    PigsProperties getPigsProperties(int pigId);

    static GameGlobal* m_instance;

protected:
    GameGlobal() = default;
    ~GameGlobal() override = default;

private:
    RegistryEntry<GameScene> m_gameLayer;
    RegistryEntry<SpeedControl> m_speedControl;
    RegistryEntry<RoadRun> m_roadRun;
    RegistryEntry<ClassPerson> m_person;
    RegistryEntry<PigFactory> m_pigFactory;
    RegistryEntry<GameInterface> m_gameInterface;
    RegistryEntry<BigBoss> m_boss;
};
