// Presence and sizes: every concrete manifest path exists, every picture decodes, and the sizes
// that layouts, animations and hit tests depend on hold.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "AssetCatalog.h"

namespace assets_check {
namespace {

std::string num(int n) {
    return std::to_string(n);
}

Size sizeOf(const std::string& name) {
    auto s = Catalog::get().size(name);
    // The failure is not fatal and the caller goes on with 0 by 0. Upper-bound checks pass with
    // that size, so this message is what reveals the missing picture.
    if (!s) ADD_FAILURE() << "picture missing or undecodable: " << name;
    return s.value_or(Size{});
}

TEST(AssetFiles, EveryManifestPathExistsAndPicturesDecode) {
    int files = 0;
    for (const auto& line : Catalog::get().manifest()) {
        if (line.pattern()) continue;
        if (line.kind == "frame") {
            // Fatal, because without a sheet name the next step would have no plist to open.
            ASSERT_FALSE(line.sheet().empty()) << line.path;
            EXPECT_TRUE(Catalog::get().sheet(line.sheet()).frames.count(line.path))
                << line.path << " is not a frame of " << line.sheet();
            continue;
        }
        // Patterns and frames have been skipped by now, so this counts the lines that stand for
        // files on disk.
        ++files;
        EXPECT_TRUE(fs::is_regular_file(assetsRoot() / line.path)) << "missing: " << line.path;
        // Other kinds of file are checked for presence only.
        if (line.kind == "png" || line.kind == "jpg") {
            Size s = sizeOf(line.path);
            EXPECT_GT(s.w, 0) << line.path;
            EXPECT_GT(s.h, 0) << line.path;
        }
    }
    // Guards against an empty success: with a manifest cut short, the loop above would pass while
    // checking next to nothing.
    EXPECT_GT(files, 400);
}

TEST(AssetFiles, DigitAtlasesHaveExactlyTheirCells) {
    struct Atlas {
        const char* path;
        int cellW, cellH, cells;
    };
    // The cells lie in one row, so the width must be the cell width times the number of cells and
    // the height that of one cell: GameInterface/Nums.png has to be 20 * 11 = 220 by 27.
    const Atlas atlases[] = {
        {"GameInterface/Nums.png", 20, 27, 11}, {"GameOver/PointsNums.png", 18, 23, 10},
        {"GameOver/Nums.png", 20, 33, 10},      {"Chest/nums1.png", 20, 33, 10},
        {"Chest/nums2.png", 20, 23, 10},        {"PropsHouse/LvNums.png", 12, 14, 10}};
    for (const auto& a : atlases) {
        Size s = sizeOf(a.path);
        EXPECT_EQ(s.w, a.cellW * a.cells) << a.path;
        EXPECT_EQ(s.h, a.cellH) << a.path;
    }
}

// Every frame of one animation, and every picture swapped or stacked on one sprite or button,
// must share one size.
std::vector<std::vector<std::string>> sameSizeGroups() {
    std::vector<std::vector<std::string>> groups;
    // Adds one group with both ends included: the stem Person/1/Impact from 1 to 2 gives
    // Impact1.png and Impact2.png. from must not exceed to, because the test calls front() on
    // every group.
    auto series = [&](const std::string& stem, int from, int to, const std::string& tail = ".png") {
        std::vector<std::string> g;
        for (int i = from; i <= to; ++i)
            g.push_back(stem + num(i) + tail);
        groups.push_back(g);
    };
    for (const char* state : {"NormalRun", "Dizziness", "Frozen"})
        series(std::string("Person/1/") + state, 1, 4);
    series("Person/1/Impact", 1, 2);
    series("Person/1/PersonDie", 1, 3);
    series("Person/HitEffect", 1, 4);
    // The number of BossCommand frames for c from 1 to 5, read at c - 1: for c = 4 the series runs
    // from 4_1.png to 4_5.png.
    const int command[5] = {15, 13, 12, 5, 14};
    for (int c = 1; c <= 5; ++c) {
        // Each kind forms its own group, so Ordinary, Small and Big pigs may differ from one
        // another in size.
        for (const char* kind : {"Ordinary", "Small", "Big"})
            series(std::string("Pig/") + kind + num(c) + "_", 1, 4);
        series("Pig/BossCommand/" + num(c) + "_", 1, command[c - 1]);
        groups.push_back({"ChooseLayer/BigPoints" + num(c) + "_1.png",
                          "ChooseLayer/BigPoints" + num(c) + "_2.png"});
        // The Normal, Disable and Select pictures of one v must match; different values of v are
        // not compared.
        for (int v : {1, 3, 5})
            groups.push_back({"ChooseLayer/Normal" + num(c) + "_" + num(v) + ".png",
                              "ChooseLayer/Disable" + num(c) + "_" + num(v) + ".png",
                              "ChooseLayer/Select" + num(c) + "_" + num(v) + ".png"});
    }
    series("FirstPage/Effect/", 1, 17);
    series("FirstPage/Effect/Other", 1, 2);
    series("FirstPage/BtnEffect/", 1, 22);
    // A stem that ends in a slash means files named by number alone, so MudMonster/ gives
    // MudMonster/1.png and 2.png, a group apart from MudMonster/Mud.
    for (const char* s :
         {"GameScene/ImpactWind", "GameScene/NormalWind", "GameScene/RoadRun", "MudMonster/",
          "MudMonster/Mud", "SandMonster/", "SandMonster/Sand", "SomeRes/chest", "MoveDownStone/e",
          "AbsorbStar/", "GameInterface/CanImpactEffect", "Bird/Ice"})
        series(s, 1, 2);
    for (const char* s : {"Volcano/", "BossFire/", "FlyStone/", "Props/EatPropsEffect"})
        series(s, 1, 3);
    series("Spider/", 1, 4);
    series("Bird/", 1, 4);
    // Names that do not follow the numbered scheme, or that must match across two stems: the last
    // group ties both UpLevel pictures to both UnLock pictures.
    const std::vector<std::vector<std::string>> pairs = {
        {"GameInterface/Pause.png", "GameInterface/Play.png"},
        {"ChooseLayer/Star1.png", "ChooseLayer/Star2.png"},
        {"GameOver/Y_Star.png", "GameOver/B_Star.png"},
        {"PayAndTask/RightTou.png", "PayAndTask/RightBlue.png"},
        {"GameInterface/ImpactBuffer.png", "GameInterface/ImpactBtn.png"},
        {"GameInterface/Bar.png", "GameInterface/BarBox.png"},
        {"CellBg1.png", "CellBg2.png"},
        {"UpLevel1.png", "UpLevel2.png", "PropsHouse/UnLock1.png", "PropsHouse/UnLock2.png"}};
    groups.insert(groups.end(), pairs.begin(), pairs.end());
    // Normal and pressed backgrounds of every button.
    for (const char* stem : {"MsgBox/Sure",
                             "MsgBox/Cancel",
                             "MsgBox/GoOn",
                             "MsgBox/Quite",
                             "GameInterface/Struggle",
                             "FirstPage/StartGameBtnBg",
                             "FirstPage/SwitchAcc",
                             "GameLogin/LoginBtnBg",
                             "GameLogin/RegistBtnBg",
                             "GameRegist/SureRegist",
                             "ChooseLayer/StartGameBtn",
                             "GameSet/PicBack",
                             "Ranking/ShareBtnBg",
                             "GameOver/ShareBtnBg",
                             "GameFaile/Repeat",
                             "Chest/get",
                             "Back",
                             "BackBg",
                             "BackBtn",
                             "SetBtnBg",
                             "PropsHouseBtn",
                             "ReceiveBtnBg",
                             "NameBox"})
        series(stem, 1, 2);
    return groups;
}

TEST(AssetSizes, FramesOfOneAnimationAndSwappedPicturesShareOneSize) {
    for (const auto& group : sameSizeGroups()) {
        // Comparing with the first member is enough, as equality with it makes all members equal.
        // If the first picture is missing it counts as 0 by 0 and the others fail too, so look for
        // the missing-picture message before the sizes.
        Size first = sizeOf(group.front());
        for (const auto& name : group) {
            Size s = sizeOf(name);
            EXPECT_TRUE(s.w == first.w && s.h == first.h)
                << name << " is " << s.w << "x" << s.h << " but " << group.front() << " is "
                << first.w << "x" << first.h;
        }
    }
}

TEST(AssetSizes, FullScreenPicturesCoverCommonPhoneShapes) {
    // These must cover both directions, so width and height have lower bounds; larger pictures
    // pass.
    std::vector<std::string> full = {"UiBg1.jpg", "UiBg2.png", "NewerGuide/1.png",
                                     "NewerGuide/2.png"};
    for (int c = 1; c <= 5; ++c)
        full.push_back("GameScene/" + num(c) + "/Bg.jpg");
    for (const auto& name : full) {
        Size s = sizeOf(name);
        EXPECT_GE(s.w, 540) << name;
        EXPECT_GE(s.h, 1067) << name;
    }
    // For these pictures only the width is checked here.
    for (const char* name :
         {"ChooseLayer/BgUp.png", "ChooseLayer/BgDown.png", "GameScene/RoadRun1.png",
          "ChooseLayer/SmallPointsBg.png", "ChooseLayer/MoveLayerBg.png"})
        EXPECT_GE(sizeOf(name).w, 540) << name;
}

// The base hit test: |dx| <= (w_o + w_r)/2 - 30 and |dy| <= (h_o + h_r)/2 - 40 in one lane.
TEST(AssetSizes, HitTestSizesLetObjectsReachTheRunner) {
    // One running frame is enough, because the test of equal sizes holds NormalRun1 to 4 to the
    // same size.
    const Size runner = sizeOf("Person/1/NormalRun1.png");
    std::vector<std::string> objects = {"SomeRes/Fences.png",    "SomeRes/bianbian.png",
                                        "SomeRes/chest1.png",    "Spider/Cobwebs.png",
                                        "MudMonster/Mud1.png",   "SandMonster/Sand1.png",
                                        "Volcano/MagmaMove.png", "Bird/Ice.png"};
    for (int c = 1; c <= 5; ++c) {
        objects.push_back("Pig/Ordinary" + num(c) + "_1.png");
        objects.push_back("Pig/Small" + num(c) + "_1.png");
    }
    for (const auto& name : objects) {
        Size o = sizeOf(name);
        // The left side is the reach from the formula above, and at least 10 is demanded so that a
        // hit has some range and not a single point. The two heights must therefore add up to at
        // least 100, as 100 / 2 - 40 = 10.
        EXPECT_GE((o.h + runner.h) / 2.0 - 40, 10) << name << ": too short to ever hit the runner";
        // By the same reckoning the two widths must add up to at least 80, as 80 / 2 - 30 = 10.
        EXPECT_GE((o.w + runner.w) / 2.0 - 30, 10) << name << ": too narrow to ever hit the runner";
    }
    // While charging the runner stands 95 apart per lane but the lanes there are about 82
    // apart, so in lanes 0 and 4 a pig is smashed only if pig width + runner width >= ~115.
    for (int c = 1; c <= 5; ++c)
        for (const char* kind : {"Ordinary", "Small"}) {
            // The bound follows from the spacing: two lanes from the middle the offset is 2 * (95
            // - 82) = 26, and width / 2 - 30 reaches 26 at a sum of 112. The spacing is
            // approximate, so the check asks for 120.
            Size p = sizeOf(std::string("Pig/") + kind + num(c) + "_1.png");
            EXPECT_GE(p.w + runner.w, 120) << kind << c;
        }
    // The fire hangs from the lane top (y 643) and should reach down towards the runner.
    EXPECT_GE(sizeOf("BossFire/1.png").h, 643 - (runner.h / 2 + 5) - 80);
}

TEST(AssetSizes, PanelsAndBarsFitTheirLayouts) {
    const Size msg = sizeOf("MsgBox/MsgBoxBg.png");
    EXPECT_GE(msg.h, 200);
    EXPECT_LE(msg.h, 300);
    // Less than half the box each, so that two buttons fit side by side in it.
    for (const char* b :
         {"MsgBox/Sure1.png", "MsgBox/Cancel1.png", "MsgBox/GoOn1.png", "MsgBox/Quite1.png"})
        EXPECT_LT(sizeOf(b).w, msg.w / 2) << b;
    const Size login = sizeOf("GameLogin/LoginBg.png");
    EXPECT_GE(login.w, 400);
    EXPECT_GE(login.h, 500);
    // The limit scales with the panel: at the smallest allowed width of 400 a label must stay
    // below 120.
    for (const char* label : {"GameLogin/TelephoneNumberText.png", "GameLogin/PasswordText.png",
                              "GameRegist/NameText.png", "GameRegist/SurePasswordText.png"})
        EXPECT_LT(sizeOf(label).w, 0.3 * login.w) << label;
    EXPECT_LT(sizeOf("ChooseLayer/LabelBg.png").w,
              190);  // the two bars' tap areas must not overlap
    EXPECT_GE(sizeOf("ChooseLayer/MoveLayerBg.png").h, 600);
    EXPECT_LE(sizeOf("ChooseLayer/BigPoints2_1.png").w, 340);
    EXPECT_LE(sizeOf("ChooseLayer/BigPoints4_1.png").w, 400);
    EXPECT_LE(sizeOf("ChooseLayer/Star1.png").w, 40);
    // The track must hold two button widths and 10 more: a button 40 wide needs a switch at least
    // 90 wide.
    EXPECT_GE(sizeOf("GameSet/Switch.png").w, 2 * sizeOf("GameSet/SwitchBtn1.png").w + 10);
    // Buttons side by side on the level-end panels must not overlap.
    const Size over = sizeOf("GameOver/Bg.png");
    // Two buttons touch when their centres are half the sum of their widths apart, so this holds
    // that distance to a third of the panel. Two buttons 150 wide need a panel of at least 450.
    EXPECT_LE((sizeOf("MsgBox/Sure1.png").w + sizeOf("GameOver/ShareBtnBg1.png").w) / 2.0,
              over.w / 3.0);
    const Size fail = sizeOf("GameFaile/Bg.png");
    EXPECT_LE((sizeOf("GameFaile/Repeat1.png").w + sizeOf("GameOver/ShareBtnBg1.png").w) / 2.0,
              fail.w / 3.0);
    // The list views (6, 8 and 5 rows) fit in the list panel.
    const Size panel = sizeOf("UiBg3.png");
    // Pairs the row background of a list with the number of rows that must be visible together.
    struct Rows {
        const char* frame;
        int rows;
    };
    for (const Rows& r :
         {Rows{"CellBg1.png", 6}, Rows{"TaskCellBg.png", 8}, Rows{"CellBg.png", 5}}) {
        Size row = sizeOf(r.frame);
        EXPECT_LE(row.w, panel.w) << r.frame;
        // 40 of the panel's height is kept free of rows: a panel 640 high leaves 600, so with 6
        // rows each may be at most 100 high. Changing the height of UiBg3.png affects all three
        // lists.
        EXPECT_LE(row.h * r.rows, panel.h - 40) << r.frame;
    }
    EXPECT_GE(sizeOf("ChooseLayer/SmallPointsBg.png").h,
              600);  // the five levels lie inside the band
}

}  // namespace
}  // namespace assets_check
