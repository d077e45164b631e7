// The props house: a guest upgrade with exactly enough bones and with one too few, the
// top level, the unlock pictures at level 0, the saved level, the row's description, a
// drag that ends on a button, a storm of touches on upgrades a guest cannot pay (the
// props house stays, nothing is bought), and an upgrade through the reference server.

#include "../accounts/ScreensFixture.h"
#include "../http/ReferenceServer.h"
#include "engine/Json.h"
#include "engine/LabelAtlas.h"
#include "engine/Random.h"
#include "menus/PropsHouse.h"
#include "net/ServerApi.h"
#include "persistence/LocalData.h"

namespace {

// Upgrades props from the rows of the props house and checks the level, the bones, the next price
// and the pictures, first as a guest and last as an account whose upgrade goes through a server.
// SetUp loads the guest's save into GameGlobal, which the screen and the tests share, so a test
// that needs other bones or levels changes them there after that load. open() then pushes the
// screen over a chapter map. Rows and buttons are looked up by row index, props by id.
class PropsHouseTest : public ScreensFixture {
protected:
    void SetUp() override {
        ScreensFixture::SetUp();
        LocalData::initLocalData();  // a guest: 300 bones; props 1001 L3, 1002 L1, 1003 L0
    }
    PropsHouse* open() {
        m_map = pushOverChapterMap(&PropsHouse::scene);
        return screen<PropsHouse>();
    }
    // Row 0 1001, row 1 1002, row 2 1003.
    engine::TableViewCell* cell(PropsHouse* house, unsigned idx) {
        return house->m_moveProps->m_tableView->cellAtIndex(idx);
    }
    engine::ControlButton* upButton(PropsHouse* house, unsigned idx) {
        // The button is searched for at each call, so a check made after an upgrade sees the row
        // as it stands then.
        return findNode<engine::ControlButton>(cell(house, idx));
    }
    static std::string levelOf(const char* id) {
        return GameGlobal::getInstance()->getPropsById(id).level;
    }
    engine::Scene* m_map = nullptr;
};

}  // namespace

TEST_F(PropsHouseTest, AGuestUpgradesWithExactlyEnoughBonesButNotWithOneTooFew) {
    struct Case {
        const char* bones;
        const char* levelAfter;
        const char* bonesAfter;
    } const cases[] = {{"299", "0", "299"}, {"300", "1", "0"}};
    for (const Case& c : cases) {
        // The load comes before the bones are set, as it would otherwise put the save's 300 back
        // over the case's value.
        LocalData::initLocalData();
        GameGlobal::getInstance()->m_playerInfo.gold = c.bones;
        PropsHouse* house = open();
        tapNode(upButton(house, 2));
        // Unlocking 1003 costs 300: with 299 the level stays 0 and the bones stay 299, with 300
        // the level becomes 1 and 0 bones are left.
        EXPECT_EQ(levelOf("1003"), c.levelAfter) << c.bones;
        EXPECT_EQ(GameGlobal::getInstance()->m_playerInfo.gold, c.bonesAfter) << c.bones;
        EXPECT_EQ(house->m_goldLabel->getString(), c.bonesAfter);
        // The wait outlasts the 0.1 s after which a touched row shows its description, so the
        // button's touch has not reached the row either.
        runSeconds(0.2);
        EXPECT_EQ(box(), nullptr) << "no message either way";
    }
    // The last case left the prop at level 1, where the next upgrade costs 450.
    EXPECT_EQ(GameGlobal::getInstance()->getPropsById("1003").gold, "450");
}

TEST_F(PropsHouseTest, AGuestUpgradeIsSavedAtOnceWithTheBonesItCost) {
    engine::UserDefault::getInstance().setBoolForKey("IsTurnOnEffect", true);
    GameGlobal::getInstance()->m_playerInfo.gold = "1000";
    PropsHouse* house = open();
    engine::AudioEngine::getInstance().clearRecentCalls();
    tapNode(upButton(house, 0));
    EXPECT_TRUE(audioCalled("playEffect Music/upsuccess.wav"));
    // Dropping the singleton loses all that was held in memory, so the values below can only come
    // from the store.
    GameGlobal::destroyInstance();  // a restart
    LocalData::initLocalData();
    EXPECT_EQ(levelOf("1001"), "4");
    EXPECT_EQ(GameGlobal::getInstance()->getPropsById("1001").gold, "600");
    // Going from level 3 to 4 took 500 of the 1000 bones; the 600 above is the price of the level
    // after that.
    EXPECT_EQ(GameGlobal::getInstance()->m_playerInfo.gold, "500");
}

TEST_F(PropsHouseTest, LevelZeroShowsTheUnlockPicturesUntilTheFirstUpgrade) {
    PropsHouse* house = open();
    // Row 2 holds 1003 at level 0 and row 1 holds 1002 at level 1, so one list shows both kinds of
    // button.
    EXPECT_EQ(upButton(house, 2)->getPictureName(), "PropsHouse/UnLock1.png");
    EXPECT_EQ(upButton(house, 1)->getPictureName(), "UpLevel1.png");
    EXPECT_EQ(describe(cell(house, 2)),
              "CellBg.png|PropsBox.png|PropsHouse/1003.png|PropsHouse/LV.png|"
              "PropsHouse/LvNums.png|\"0\"|PropsHouse/GoldPic.png|\"300\"|"
              "PropsHouse/UnLock1.png|Arrow.png|");
    tapNode(upButton(house, 2));
    EXPECT_EQ(upButton(house, 2)->getPictureName(), "UpLevel1.png");
    EXPECT_EQ(findNode<engine::LabelAtlas>(cell(house, 2))->getString(), "1");
}

TEST_F(PropsHouseTest, ThePropAtItsTopLevelSaysSo) {
    PropsInfo top = GameGlobal::getInstance()->getPropsById("1003");
    top.level = top.maxLevel;
    // The price is worked out after the level is set, because it is computed from the prop as
    // passed in. The changed copy is then written back before the screen opens and builds its
    // rows.
    top.gold = LocalData::getPropsGold(top);
    GameGlobal::getInstance()->setPropsById(top, "1003");
    PropsHouse* house = open();
    tapNode(upButton(house, 2));
    runSeconds(0.4);
    EXPECT_EQ(boxText(), "已到最高等级");
    // The bones are still the 300 of the save, so the message comes without a charge.
    EXPECT_EQ(GameGlobal::getInstance()->m_playerInfo.gold, "300");
}

TEST_F(PropsHouseTest, ARowBodyShowsThePropsDescriptionAndItsButtonNever) {
    PropsHouse* house = open();
    engine::Node* row = cell(house, 1);
    tap(row->convertToWorldSpace({150, 10}));
    EXPECT_EQ(box(), nullptr);
    runSeconds(0.1);
    EXPECT_EQ(boxText(), GameGlobal::getInstance()->getPropsById("1002").content);
    closeBox();
    GameGlobal::getInstance()->m_playerInfo.gold = "0";  // the button does nothing else then
    tapNode(upButton(house, 1));
    runSeconds(0.5);
    EXPECT_EQ(box(), nullptr);
}

TEST_F(PropsHouseTest, AnUpgradeStartedByADragDoesNothing) {
    PropsHouse* house = open();
    GameGlobal::getInstance()->m_propsList.resize(3);
    engine::Vec2 at = centreOf(upButton(house, 1));
    swipe(at, at + engine::Vec2(0, 20), 4);
    // The moving flag is what tells this touch from a tap; the level and bones below are still
    // those that SetUp loaded.
    EXPECT_TRUE(house->m_moveProps->m_isMoving);
    EXPECT_EQ(levelOf("1002"), "1");
    EXPECT_EQ(GameGlobal::getInstance()->m_playerInfo.gold, "300");
}

// Seen once in a window: a guest without a server tapped an upgrade it could not pay
// twice, and the next picture was the title page. Nothing in the props house leads
// there (only the login screen's back key and the game's start show the title page): two
// taps on each unaffordable button, then seeded taps, double taps, drags and row touches
// anywhere but on the back button, with every description box they open, leave the props
// house in place over the chapter map that pushed it, and buy nothing.
TEST_F(PropsHouseTest, TouchesOnUpgradesAGuestCannotPayLeaveThePropsHouseInPlace) {
    GameGlobal::getInstance()->m_playerInfo.gold = "100";  // below 500, 230 and 300
    PropsHouse* house = open();
    const std::vector<PropsInfo> props = GameGlobal::getInstance()->m_propsList;
    auto stays = [&](const std::string& after) {
        EXPECT_EQ(runningTag(), PropsHouse::kSceneTag) << after;
        EXPECT_EQ(screen<PropsHouse>(), house) << after;
        EXPECT_EQ(director().getSceneCount(), 2u) << after;
        EXPECT_EQ(GameGlobal::getInstance()->m_playerInfo.gold, "100") << after;
        EXPECT_EQ(GameGlobal::getInstance()->m_propsList, props) << after;
    };
    for (unsigned row = 0; row < 3; ++row) {
        tapNode(upButton(house, row));
        tapNode(upButton(house, row));
        runSeconds(0.5);
        stays("two taps on row " + std::to_string(row));
        EXPECT_EQ(box(), nullptr) << "too few bones: no message";
    }
    const engine::Vec2 back = centreOf(house->getChildByTag(PropsHouse::kBackBtnTag));
    auto pick = [](int n) { return static_cast<float>(engine::Random::nextMod(n)); };
    for (int event = 0; event < 1500 && !HasFailure(); ++event) {
        engine::Vec2 at(pick(480), pick(800));  // below the bar with the back button
        if (at.distance(back) < 80) continue;
        switch (engine::Random::nextMod(4)) {
            case 0:
                tap(at);
                break;
            case 1:  // a double tap: two taps in four frames
                tap(at);
                tap(at);
                break;
            case 2:
                swipe(at, {pick(480), pick(800)}, 1 + engine::Random::nextMod(6));
                break;
            default:
                if (box()) closeBox();
                runFrames(engine::Random::nextMod(30));
                break;
        }
        stays("event " + std::to_string(event));
    }
}

TEST_F(PropsHouseTest, TheBackButtonOpensANewChapterMapInPlaceOfTheOldOne) {
    PropsHouse* house = open();
    tapNode(house->getChildByTag(PropsHouse::kBackBtnTag));
    runFrames(1);
    EXPECT_EQ(runningTag(), SceneTag::kChooseLayer);
    EXPECT_NE(running(), m_map);
    EXPECT_EQ(director().getSceneCount(), 1u);
    ASSERT_NE(chapterMap(), nullptr);
    EXPECT_EQ(chapterMap()->m_loginGift, "0");
}

TEST_F(PropsHouseTest, AnAccountUpgradesThroughTheReferenceServer) {
    // With a daily gift of 0 the login adds nothing, so the new account holds exactly the 300
    // bones that unlocking 1003 costs.
    httptest::ReferenceServer server({"--daily-gift", "0"});
    GameConfig::getInstance().serverBaseUrl = server.baseUrl();
    std::string reply;
    runScreen(SceneTag::kGameLogin, SceneTag::kGameLogin);
    for (const ServerRequest& request : {ServerApi::regist("13600001111", "abcdef", "猪"),
                                         ServerApi::login("13600001111", "abcdef")}) {
        // The receiver is registered under the tag of the screen that is running, so both use the
        // same number: 2 for registering, 1 for logging in.
        const int sceneTag = request.tag == RequestTag::kRegist ? 2 : 1;
        runScreen(sceneTag, sceneTag);
        // The lambda writes to a local by reference, so each request is answered before the loop
        // goes on. The second answer overwrites the first, which leaves the login's reply to be
        // parsed below.
        Http::getInstance()->setReceiver(
            request.tag, sceneTag,
            [&](engine::Node*, const std::string& text, const std::string&) { reply = text; });
        ServerApi::send(request);
        ASSERT_TRUE(pumpUntilAnswered());
    }
    auto json = engine::Json::parse(reply);
    ASSERT_TRUE(json);
    GameGlobal* global = GameGlobal::getInstance();
    // This switches the upgrade from the guest's path to the server's; the id and bones are taken
    // from the login reply, so both sides agree on the account.
    global->m_isOnline = 1;
    global->m_playerInfo.id = json->get("results").getString("id");
    global->m_playerInfo.gold = json->get("results").getString("gold");
    ASSERT_EQ(global->m_playerInfo.gold, "300");

    PropsHouse* house = open();
    ASSERT_EQ(runningTag(), SceneTag::kPropsHouse);
    tapNode(upButton(house, 2));
    // The answer arrives over the network at no fixed time, so the test pumps until the box
    // appears instead of waiting a set time.
    ASSERT_TRUE(pumpUntil([] { return box() != nullptr; }));
    EXPECT_EQ(boxText(), "升级成功");
    EXPECT_EQ(levelOf("1003"), "1");
    EXPECT_EQ(global->m_playerInfo.gold, "0");
    EXPECT_EQ(house->m_goldLabel->getString(), "300") << "shown at the next refresh";
    runSeconds(0.5);
    EXPECT_EQ(house->m_goldLabel->getString(), "0");
    EXPECT_EQ(upButton(house, 2)->getPictureName(), "UpLevel1.png");
    // A refresh puts a new list in place, so finding the same pointer a second later means that
    // none ran in between.
    MoveProps* list = house->m_moveProps;
    runSeconds(1);
    EXPECT_EQ(house->m_moveProps, list) << "the refresh stopped after the reply";

    closeBox();
    tapNode(upButton(house, 2));  // 450 bones now: too few, nothing is sent
    // With 0 bones against a price of 450 the upgrade is refused on the spot, which is why the
    // count can be read right after the tap.
    EXPECT_EQ(engine::HttpClient::getInstance().inFlight(), 0u);
}
