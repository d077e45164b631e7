// The leaderboard: cups and chests on the first three rows, rank numbers after them, the
// share's screenshot (saved before the Java side is asked to share it) with the list back
// in place afterwards, the chest that grants nothing, and the ways back to the chapter map
// under it.

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "../accounts/ScreensFixture.h"
#include "engine/FileUtils.h"
#include "menus/Ranking.h"
#include "platform/JavaSide.h"
#include "platform/TheThirdParty.h"

namespace {

// A phone's Java side that answers no query and notes, when asked to share, whether the
// picture it is to share lies on disk.
class ShareRecorder : public JavaSide {
public:
    explicit ShareRecorder(std::filesystem::path picture) : m_picture(std::move(picture)) {}
    std::optional<std::string> getSDPath() override { return std::nullopt; }
    std::optional<std::string> get_imsi() override { return std::nullopt; }
    std::optional<std::string> get_imei() override { return std::nullopt; }
    std::optional<int> getVersionCode() override { return std::nullopt; }
    std::optional<bool> isNetworkAvailable() override { return std::nullopt; }
    std::optional<bool> isWifi() override { return std::nullopt; }
    bool upGrade() override { return false; }
    // Looks at the disk during the call itself: a check made after the tap would pass even if the
    // picture were saved too late. A second call would overwrite the answer, so the test also
    // wants m_shares to be 1.
    bool share() override {
        ++m_shares;
        m_pictureThere = std::filesystem::exists(m_picture);
        return true;
    }
    std::filesystem::path m_picture;
    int m_shares = 0;
    bool m_pictureThere = false;
};

class RankingTest : public ScreensFixture {
protected:
    // The rows are appended, so the expected count of 30 needs the list to be empty once the base
    // set-up is done.
    void SetUp() override {
        ScreensFixture::SetUp();
        std::vector<RankingInfo>& rows = GameGlobal::getInstance()->m_rankingList;
        for (int i = 1; i <= 30; ++i) {
            RankingInfo row;
            row.name = "猪" + std::to_string(i);
            // Scores fall as ranks rise: rank 1 gets 9999 and rank 30 gets 9970. Index idx in the
            // list therefore holds rank idx + 1.
            row.score = std::to_string(10000 - i);
            row.rank = i;
            rows.push_back(row);
        }
    }
    // Each call overwrites m_map, so a test that opens the screen twice compares with the map
    // under the latest one.
    Ranking* open() {
        m_map = pushOverChapterMap(&Ranking::scene);
        return screen<Ranking>();
    }
    // Row `idx` as the table builds it.
    std::string row(Ranking* ranking, unsigned idx) {
        // Asks the list to build the cell instead of looking it up in the table, so row 29 can be
        // described without scrolling to it.
        MoveRanking* list = ranking->m_moveRanking;
        return describe(list->tableCellAtIndex(list->m_tableView, idx));
    }
    engine::Scene* m_map = nullptr;
};

}  // namespace

TEST_F(RankingTest, TheFirstThreeRowsShowCupsAndChestsTheRestTheirRank) {
    Ranking* ranking = open();
    ASSERT_NE(ranking, nullptr);
    EXPECT_EQ(runningTag(), engine::kInvalidTag) << "the leaderboard carries no tag";
    ASSERT_NE(ranking->m_moveRanking, nullptr);
    EXPECT_EQ(ranking->m_moveRanking->m_cellCount, 30);
    EXPECT_EQ(ranking->m_moveRanking->m_tableView->getViewSize(), engine::Size(400, 480));

    EXPECT_EQ(row(ranking, 0),
              "CellBg1.png|GoldenCup.png|NameBox1.png|\"猪1\"|\"9999\"|GoldenChest.png|");
    EXPECT_EQ(row(ranking, 1),
              "CellBg1.png|SilverCup.png|NameBox1.png|\"猪2\"|\"9998\"|SilverChest.png|");
    EXPECT_EQ(row(ranking, 2),
              "CellBg1.png|CopperCup.png|NameBox1.png|\"猪3\"|\"9997\"|CopperChest.png|");
    // Index 3 is the first row past the cups: the rank becomes a text, and the background, name
    // box and chest change with it.
    EXPECT_EQ(row(ranking, 3), "CellBg2.png|\"4\"|NameBox2.png|\"猪4\"|\"9996\"|CommonChest.png|");
    EXPECT_EQ(row(ranking, 29),
              "CellBg2.png|\"30\"|NameBox2.png|\"猪30\"|\"9970\"|CommonChest.png|");
    MoveRanking* list = ranking->m_moveRanking;
    // The rank is the first child of the cell's first child, the background. In a cup row that
    // place holds a picture, so the cast is checked before use.
    auto* rank = dynamic_cast<engine::Label*>(
        list->tableCellAtIndex(list->m_tableView, 4)->getChildren()[0]->getChildren()[0]);
    ASSERT_NE(rank, nullptr);
    EXPECT_EQ(rank->getColor(), (engine::Color3B{16, 150, 143}));
    EXPECT_EQ(rank->getFontSize(), 40);
}

TEST_F(RankingTest, ARowWithAnAwardShowsItsBonesInPlaceOfTheChest) {
    // Index 5 is rank 6, hence the score 10000 - 6 = 9994. The award is set before the screen
    // opens, so the list is built with it.
    GameGlobal::getInstance()->m_rankingList[5].award = 1;
    Ranking* ranking = open();
    EXPECT_EQ(row(ranking, 5),
              "CellBg2.png|\"6\"|NameBox2.png|\"猪6\"|\"9994\"|GoldPic.png|\"8888\"|");
}

TEST_F(RankingTest, TheShareSavesTheScreenAndPutsTheListBack) {
    Ranking* ranking = open();
    MoveRanking* list = ranking->m_moveRanking;
    const engine::Vec2 position = list->getPosition();
    const std::filesystem::path shot =
        engine::FileUtils::getInstance().getWritablePath() + GameConfig().screenshotFileName;
    // The test keeps its own share of the recorder, to read the counts after it is uninstalled.
    auto side = std::make_shared<ShareRecorder>(shot);
    TheThirdParty::setJavaSide(side);
    tapNode(ranking->getChildByTag(Ranking::kShareBtnTag));
    // Uninstalled before the assertions, since a failing ASSERT leaves the test at once and would
    // keep the recorder in place.
    TheThirdParty::setJavaSide(nullptr);

    EXPECT_EQ(side->m_shares, 1);
    EXPECT_TRUE(side->m_pictureThere) << "the picture is saved before it is shared";
    ASSERT_TRUE(std::filesystem::exists(shot));
    std::ifstream in(shot, std::ios::binary);
    // A PNG holds its width in bytes 16-19 and its height in bytes 20-23, high byte first, so 24
    // bytes are enough. The zeros make a file that is too short fail the checks.
    unsigned char header[24] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    EXPECT_EQ(header[1], 'P');
    // The two low bytes are enough for these sizes: 480 is 1 * 256 + 224, and 900 is 3 * 256 +
    // 132.
    EXPECT_EQ((header[18] << 8) | header[19], 480) << "width";
    EXPECT_EQ((header[22] << 8) | header[23], 900) << "height";
    EXPECT_EQ(list->m_tableView->getViewSize(), engine::Size(400, 480));
    EXPECT_EQ(list->getPosition(), position);
    // Size and position alone would not show cells left under another parent.
    EXPECT_EQ(list->m_tableView->cellAtIndex(0)->getParent(), list->m_tableView->getContainer());
}

TEST_F(RankingTest, AChestGrantsNothingAndChangesNothing) {
    Ranking* ranking = open();
    MoveRanking* list = ranking->m_moveRanking;
    // A copy, not a reference, so the later comparison is with the state before the tap.
    const PlayerInfo player = GameGlobal::getInstance()->m_playerInfo;
    const std::string settings = settingsText();
    // The table's own cell, unlike the one row() builds: the tap has to reach the button on the
    // screen.
    engine::TableViewCell* first = list->m_tableView->cellAtIndex(0);
    const std::string shown = describe(first);
    tapNode(findNode<engine::ControlButton>(first));
    // The table reported the row before the button ran (what the derived lists rely on).
    EXPECT_EQ(list->m_curClick, 0);
    EXPECT_FALSE(list->m_isMoving);
    // Nothing granted, stored, asked or sent; the row keeps its chest.
    EXPECT_EQ(GameGlobal::getInstance()->m_playerInfo, player);
    EXPECT_EQ(settingsText(), settings);
    EXPECT_EQ(box(), nullptr);
    EXPECT_EQ(engine::HttpClient::getInstance().inFlight(), 0u);
    EXPECT_EQ(screen<Ranking>(), ranking);
    // The cell is fetched again, in case the table has replaced it since the tap.
    EXPECT_EQ(describe(list->m_tableView->cellAtIndex(0)), shown);
}

TEST_F(RankingTest, TheBackButtonAndTheBackKeyReturnToTheSameChapterMap) {
    Ranking* ranking = open();
    tapNode(ranking->getChildByTag(Ranking::kBackBtnTag));
    EXPECT_EQ(running(), m_map);
    open();
    pressBack();
    runFrames(1);
    EXPECT_EQ(running(), m_map);
    // Both openings must have been popped; a way back that pushed the map again would leave more
    // scenes.
    EXPECT_EQ(director().getSceneCount(), 1u);
}

TEST_F(RankingTest, AnEmptyListStillOpensAndShares) {
    // SetUp has already added 30 rows, so they are cleared before the screen counts them.
    GameGlobal::getInstance()->m_rankingList.clear();
    Ranking* ranking = open();
    EXPECT_EQ(ranking->m_moveRanking->m_cellCount, 0);
    tapNode(ranking->getChildByTag(Ranking::kShareBtnTag));
    EXPECT_TRUE(std::filesystem::exists(engine::FileUtils::getInstance().getWritablePath() +
                                        GameConfig().screenshotFileName));
}
