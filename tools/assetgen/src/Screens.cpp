// Panels, buttons and captions of the menu and level-end screens: message box, level complete,
// level failed, chest award, login and registration, settings, title page, the list screens'
// loose pictures, player heads and the fallback pictures.

#include <cmath>
#include <string>

#include "Figures.h"
#include "Registry.h"

namespace assetgen {

namespace {

// Ribbon and button base colours. Green goes on confirming or starting actions and red on cancel,
// quit and the failed screen, so a new button should follow the same split.
const Rgb kGreen = hex(0x4cc23a), kOrange = hex(0xff9a1e), kBlue = hex(0x3a9ae8),
          kRed = hex(0xe8483a), kPurple = hex(0x9a5ae0);
const Rgb kWood = hex(0xd88a3a), kCream = hex(0xfff3d6);
// Default outline for addCaption. The drawing functions below write the same 0x7a3a10 as a
// literal, so a change here does not reach them.
const Rgb kTitleInk = hex(0x7a3a10);

std::string num(int n) {
    return std::to_string(n);
}

// Registers two pictures, stem1.png for the resting state and stem2.png for the pressed one, at
// the same size so that one can replace the other in place. The lambda copies its inputs, because
// the strings passed in are often temporaries that end with the call.
void addButtonPair(std::vector<Job>& jobs, const std::string& stem, int w, int h, Rgb base,
                   const std::string& caption, double size = 26) {
    for (int state = 1; state <= 2; ++state)
        addPicture(jobs, stem + num(state) + ".png", [=] {
            Picture pic(w, h);
            // The last value is a third of the height, capped at 18: a height of 50 gives 16.7,
            // while 58 would give 19.3 and is cut to 18. The divisor is 3.0 because std::min needs
            // two doubles.
            drawButton(pic, {base, caption, size, std::min(18.0, h / 3.0)}, state == 2);
            return pic;
        });
}

// White letters on a brown outline unless the caller says otherwise; captions meant for cream
// panels swap this for brown on cream.
void addCaption(std::vector<Job>& jobs, const std::string& path, const std::string& caption,
                double size, Rgb fill = hex(0xffffff), Rgb outline = kTitleInk) {
    addPicture(jobs, path, [=] { return captionPicture(caption, size, fill, outline); });
}

// A panel with a ribbon title on top.
void ribbon(cairo_t* cr, double cx, double cy, double w, const std::string& caption, Rgb c) {
    // Steps from -1 to +1, so the same points make the left tail and its mirror image. The tails
    // come first so that the band covers their inner ends.
    for (int side = -1; side <= 1; side += 2) {
        // The third point lies 12 further in than its neighbours, which cuts the notch in the
        // tail's end.
        polygon(cr, {{cx + side * w / 2, cy - 14},
                     {cx + side * (w / 2 + 30), cy - 10},
                     {cx + side * (w / 2 + 18), cy + 6},
                     {cx + side * (w / 2 + 30), cy + 22},
                     {cx + side * w / 2, cy + 18}});
        fillStroke(cr, darker(c, 0.25), ink(), 2.5);
    }
    roundRect(cr, cx - w / 2, cy - 24, w, 46, 10);
    fillPatternStroke(cr, linear(0, cy - 24, 0, cy + 22, {lighter(c, 0.3), c}), ink(), 2.5);
    // The band runs from cy - 24 to cy + 22, so its middle is cy - 1 and not cy.
    text(cr, caption, cx, cy - 1, 28, hex(0xffffff), darker(c, 0.5), 2.5);
}

// Shared base of the large panels. An empty title leaves the ribbon out, and ribbonColor then has
// no effect. With a title, the band takes 55% of the width and covers y 16 to 62, so content
// should start below that.
Picture panelWithTitle(int w, int h, const std::string& title, Rgb ribbonColor) {
    Picture pic(w, h);
    drawPanel(pic, kWood, kCream);
    if (!title.empty()) ribbon(pic.cr(), w / 2.0, 40, w * 0.55, title, ribbonColor);
    return pic;
}

// Left caption beside a number that the game draws with its digit atlas, whose lower-left
// corner is at (fx * w, fy * h) in the panel (y up).
void numberCaption(Picture& pic, const std::string& caption, double fx, double fy, double digitH) {
    // Turns the y-up corner into the y-down row of the digits' middle. For a height of 520, fy
    // 0.45 and digits 33 tall: 520 * 0.55 = 286, less 16.5 gives 269.5.
    double row = pic.height() * (1 - fy) - digitH / 2;
    // Leaves a gap between the caption and the first digit: 460 * 0.4 - 12 = 172, where the digits
    // start at 184.
    double x = pic.width() * fx - 12;
    // Measured so that the plate grows to the left with longer captions while its right edge stays
    // put. The size 24 must match the one passed to text below, or the caption no longer fits its
    // plate.
    double tw = textWidth(caption, 24);
    roundRect(pic.cr(), x - tw - 18, row - 18, tw + 16, 36, 10);
    setColor(pic.cr(), hex(0xd8a060, 0.45));
    cairo_fill(pic.cr());
    // The plate spans x - tw - 18 to x - 2, so x - tw / 2 - 10 is its centre.
    text(pic.cr(), caption, x - tw / 2 - 10, row, 24, hex(0x7a3a10), {}, 0);
}

// The digit height 33 is the one used for GameOver/Nums.png in registerScreens. Change both
// together, or the captions drift off the middle of the numbers.
Picture gameOverBg() {
    Picture pic = panelWithTitle(460, 520, "闯关成功", kGreen);
    numberCaption(pic, "得分", 0.4, 0.45, 33);
    numberCaption(pic, "骨头", 0.4, 0.3, 33);
    return pic;
}

Picture gameFailBg() {
    Picture pic = panelWithTitle(460, 480, "闯关失败", kRed);
    cairo_t* cr = pic.cr();
    // The two characters stand 42 either side of x = 241.5, at 199.5 and 283.5, which leaves a gap
    // between them for the level number.
    double row = pic.height() * 0.25;
    text(cr, "第", pic.width() * 0.525 - 42, row, 26, hex(0x7a3a10), {}, 0);
    text(cr, "关", pic.width() * 0.525 + 42, row, 26, hex(0x7a3a10), {}, 0);
    // The rows come out at y 163.5 and 206.7. With plates 36 tall that leaves about 7 between
    // them, so the two fractions cannot move much closer.
    numberCaption(pic, "得分", 0.4, 0.625, 33);
    numberCaption(pic, "骨头", 0.4, 0.535, 33);
    drawDogFront(cr, pic.width() / 2.0, pic.height() * 0.78, 0.9, 1);
    for (int k = 0; k < 3; ++k) {
        // Offsets of -24, 0 and 24 keep the three stars centred on the panel, at x 206, 230 and
        // 254.
        starPath(cr, pic.width() / 2.0 - 24 + k * 24, pic.height() * 0.65, 7, 3, 5, k * 15);
        fillStroke(cr, hex(0xffe14a), ink(), 1.4);
    }
    return pic;
}

// The characters sit at 34 and 146, equally far from the middle at 90, so the space between them
// is free for a number.
Picture pointsText() {
    Picture pic(180, 46);
    cairo_t* cr = pic.cr();
    roundRect(cr, 2, 2, 176, 42, 21);
    fillPatternStroke(cr, linear(0, 0, 0, 46, {hex(0xffe9b0), hex(0xffc860)}), ink(), 2);
    text(cr, "第", 34, 23, 24, hex(0x7a3a10), {}, 0);
    text(cr, "关", 146, 23, 24, hex(0x7a3a10), {}, 0);
    return pic;
}

// Both states share one size and one centre, so swapping the filled star for the empty one does
// not shift it on screen.
Picture bigStar(bool filled) {
    Picture pic(64, 62);
    drawCoinStar(pic.cr(), 32, 33, 29, hex(0xffd21e), filled);
    return pic;
}

Picture chestBg() {
    Picture pic = panelWithTitle(420, 480, "幸运宝箱", kPurple);
    cairo_t* cr = pic.cr();
    // Five sixths across and half way down: 350, 240 on this 420 by 480 panel. The division by 6.0
    // keeps the fraction that integer division would drop.
    double cx = pic.width() * 5 / 6.0, cy = pic.height() * 0.5;
    ellipse(cr, cx, cy, 30, 30);
    fillStroke(cr, hex(0xffffff), ink(), 3);
    ellipse(cr, cx, cy, 24, 24);
    fillColor(cr, hex(0xffe9b0));
    // Spans cy - 40 to cy - 30, so the small red cap rests on the top of the white disc of radius
    // 30.
    roundRect(cr, cx - 8, cy - 40, 16, 10, 3);
    fillStroke(cr, hex(0xd84a3a), ink(), 2);
    // 0.73 is measured from the bottom, so the row lies at 480 * 0.27 = 129.6 from the top. The
    // strip is 68 tall and centred on it.
    double row = pic.height() * (1 - 0.73);
    roundRect(cr, 40, row - 34, pic.width() - 80, 68, 20);
    fillColor(cr, hex(0xd8a060, 0.35));
    return pic;
}

// Painted from back to front: glow, rays, lid, gold, then the body. The order matters, since the
// body has to hide the lower part of the gold.
Picture openChest() {
    Picture pic(170, 140);
    cairo_t* cr = pic.cr();
    glow(cr, 85, 60, 80, hex(0xfff2a0, 0.85));
    for (int k = 0; k < 10; ++k) {
        // Runs from 1.1 pi to 1.82 pi, that is 198 to about 328 degrees. With y pointing down,
        // sines in this range are negative, so the rays fan upwards.
        double a = M_PI * (1.1 + k * 0.08);
        cairo_move_to(cr, 85, 64);
        cairo_line_to(cr, 85 + 90 * std::cos(a), 64 + 90 * std::sin(a));
    }
    // The ten rays form one path and are stroked once. Stroked one by one, the half-transparent
    // lines would add up to a bright blot where they meet.
    strokeColor(cr, hex(0xffffff, 0.5), 6);
    polygon(cr, {{30, 66}, {40, 20}, {130, 20}, {140, 66}});
    fillPatternStroke(cr, linear(0, 20, 0, 66, {hex(0xd89048), hex(0xa85a28)}), ink(), 2.6);
    for (int k = 0; k < 5; ++k) {
        // Odd pieces sit 6 higher, which makes the heap uneven. Their centres are at or just above
        // y = 64, where the body drawn next begins.
        ellipse(cr, 60 + k * 12, 64 - (k % 2) * 6, 9, 6);
        fillStroke(cr, hex(0xffd84a), ink(), 1.5);
    }
    roundRect(cr, 26, 64, 118, 66, 8);
    fillPatternStroke(cr, linear(0, 64, 0, 130, {hex(0xc07a3a), hex(0x8a4a20)}), ink(), 2.6);
    // The bands lie 20 in from either side of the body, which spans 26 to 144.
    for (double x : {46.0, 124.0}) {
        cairo_rectangle(cr, x - 4, 64, 8, 66);
        fillColor(cr, hex(0xffd84a));
    }
    roundRect(cr, 74, 78, 22, 24, 4);
    fillStroke(cr, hex(0xffe07a), ink(), 2);
    return pic;
}

// Type 0 is a pair of bones, 1 a heart, and other values fall through to the lightning bolt.
// propIcon reuses types 1 and 2, so a change to those drawings also shows in the props house.
Picture awardIcon(int type) {
    Picture pic(64, 60);
    cairo_t* cr = pic.cr();
    if (type == 0) {
        drawBone(cr, 32, 38, 46, 12, -15);
        drawBone(cr, 30, 24, 46, 12, 20);
    } else if (type == 1) {
        // Starts at the lower tip, curves up the left side to the notch at (32, 18) and returns
        // down the right side to the tip, so the outline closes by itself.
        cairo_move_to(cr, 32, 54);
        cairo_curve_to(cr, 4, 34, 6, 6, 32, 18);
        cairo_curve_to(cr, 58, 6, 60, 34, 32, 54);
        fillPatternStroke(cr, linear(0, 6, 0, 54, {hex(0xff8a9a), hex(0xe02a3a)}), ink(), 2.5);
        ellipse(cr, 22, 22, 6, 4);
        fillColor(cr, hex(0xffffff, 0.6));
    } else {
        polygon(cr, {{38, 4}, {14, 34}, {29, 34}, {22, 58}, {50, 24}, {35, 24}});
        fillPatternStroke(cr, linear(0, 4, 0, 58, {hex(0xfff27a), hex(0xff9a1a)}), ink(), 2.5);
    }
    return pic;
}

// Ids 1001 and 1002 borrow the heart and the bolt; an id without its own case gets the horn, so a
// new prop needs a branch here as well as an entry in the registration loop.
Picture propIcon(int id) {
    Picture pic(66, 66);
    cairo_t* cr = pic.cr();
    if (id == 1001 || id == 1002) {
        Picture icon = awardIcon(id == 1001 ? 1 : 2);
        // Centres the 64 by 60 icon in this 66 by 66 picture: (66 - 64) / 2 = 1 and (66 - 60) / 2
        // = 3.
        cairo_set_source_surface(cr, icon.surface(), 1, 3);
        cairo_paint(cr);
    } else {  // 1003: the war horn whose blast shoves pigs aside
        cairo_move_to(cr, 8, 50);
        cairo_curve_to(cr, 20, 50, 34, 40, 42, 14);
        cairo_line_to(cr, 58, 26);
        cairo_curve_to(cr, 44, 44, 26, 58, 10, 58);
        cairo_close_path(cr);
        fillPatternStroke(cr, linear(8, 58, 58, 14, {hex(0xd8a040), hex(0xfff0b0), hex(0xe8b040)}),
                          ink(), 2.4);
        // The horn's open end runs from (42, 14) to (58, 26); its midpoint (50, 20) is the centre
        // of this ellipse.
        ellipse(cr, 50, 20, 10, 5);
        fillStroke(cr, hex(0x7a4a1a), ink(), 2);
        cairo_move_to(cr, 26, 44);
        cairo_line_to(cr, 33, 52);
        strokeColor(cr, hex(0xc0302a), 4);
        for (int k = 0; k < 2; ++k) {
            // The arcs cover -81 to 9 degrees, up and to the right, away from the mouth. cairo_arc
            // adds a line from an existing current point, so the first arc is stroked before the
            // second begins.
            cairo_arc(cr, 52, 18, 10 + k * 6, -M_PI * 0.45, M_PI * 0.05);
            strokeColor(cr, hex(0x3a7ad8, 0.9), 2.5);
        }
    }
    return pic;
}

Picture lvBadge() {
    Picture pic(30, 18);
    cairo_t* cr = pic.cr();
    roundRect(cr, 1, 1, 28, 16, 6);
    fillStroke(cr, hex(0x3a7ad8), ink(), 1.5);
    text(cr, "LV", 15, 9, 12, hex(0xffffff), {}, 0);
    return pic;
}

// Both labels belong to the track and sit at equal distances from its middle (34 and 96 around
// 65). The knob is a separate picture, so it can cover one label and leave the other readable.
Picture switchTrack() {
    Picture pic(130, 54);
    cairo_t* cr = pic.cr();
    roundRect(cr, 2, 3, 126, 48, 24);
    fillPatternStroke(cr, linear(0, 0, 0, 54, {hex(0x5a4a3a), hex(0x8a7a6a)}), ink(), 2.5);
    text(cr, "开", 34, 27, 22, hex(0x9aff7a), {}, 0);
    text(cr, "关", 96, 27, 22, hex(0xffb0a0), {}, 0);
    return pic;
}

Picture switchKnob() {
    Picture pic(52, 52);
    cairo_t* cr = pic.cr();
    ellipse(cr, 26, 27, 23, 23);
    fillPatternStroke(cr, radial(20, 18, 2, 28, {hex(0xffffff), hex(0xffd060), hex(0xe8901a)}),
                      ink(), 2.5);
    return pic;
}

Picture editBg(int w, int h) {
    Picture pic(w, h);
    cairo_t* cr = pic.cr();
    // The inset of 2 keeps the 2.5 wide border inside the picture: its outer half reaches 1.25
    // further out, to 0.75 from the edge.
    roundRect(cr, 2, 2, w - 4, h - 4, 10);
    fillPatternStroke(cr, linear(0, 0, 0, h, {hex(0xf2ece2), hex(0xffffff)}), hex(0xa8703a), 2.5);
    return pic;
}

Picture titleLogo() {
    Picture pic(440, 200);
    cairo_t* cr = pic.cr();
    // No glow behind the logo: its edge stays clean on any background. A white rim round the
    // letters keeps them readable instead.
    drawDogFront(cr, 62, 116, 1.3, 0);
    const char* chars[4] = {"撞", "飞", "猪", "猪"};
    const Rgb fills[4] = {hex(0xffd21e), hex(0xff8a1e), hex(0xff6a8a), hex(0xff6a8a)};
    for (int k = 0; k < 4; ++k) {
        // Letters stand 70 apart from x 160 to 370, alternately at y 88 and 74. The tilt
        // alternates too, -6 and 6 degrees, for a bouncing line.
        double x = 160 + k * 70, y = 82 + (k % 2 ? -8 : 6);
        // Saved and restored per letter; otherwise the shifts and rotations would pile up from one
        // letter to the next.
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_rotate(cr, (k % 2 ? 6 : -6) * M_PI / 180);
        // Three passes whose order counts: the wide white rim, a half-transparent shadow 4 lower,
        // then the coloured letter with its ink outline. A rim drawn later would cover the other
        // two.
        text(cr, chars[k], 0, 0, 70, hex(0xffffff), hex(0xffffff), 8.5);
        text(cr, chars[k], 0, 4, 70, hex(0x3a2214, 0.5), {}, 0);
        text(cr, chars[k], 0, 0, 70, fills[k], ink(), 5);
        cairo_restore(cr);
    }
    roundRect(cr, 150, 140, 270, 42, 21);
    fillPatternStroke(cr, linear(0, 140, 0, 182, {hex(0xff6a3a), hex(0xd83a1a)}), ink(), 3);
    text(cr, "HOOF CHARGE", 285, 161, 26, hex(0xffffff), hex(0x7a1a0a), 2);
    return pic;
}

Picture playerHead(int n) {
    Picture pic(80, 80);
    cairo_t* cr = pic.cr();
    // Wraps the head number on to chapters 1 to 5: 5 gives 5 and 6 gives 1 again. n must be at
    // least 1, since 0 would give chapter 0.
    Rgb bg = chapterLook((n - 1) % 5 + 1).accent;
    ellipse(cr, 40, 40, 37, 37);
    fillPatternStroke(cr, radial(30, 26, 2, 44, {lighter(bg, 0.5), bg}), ink(), 3);
    cairo_save(cr);
    // Clips to radius 35, just inside the rim stroke, which reaches inwards to 35.5. The figure is
    // cut off at the circle without painting over the rim, and the restore below lifts the clip.
    ellipse(cr, 40, 40, 35, 35);
    cairo_clip(cr);
    // Numbers 1 to 6 are dogs, with n passed on to tell them apart; higher numbers are pigs.
    if (n <= 6)
        drawDogFront(cr, 40, 78, 1.0, 0, n);
    else
        drawPig(cr, n - 6 > 5 ? 1 : n - 6, PigRank::Ordinary, 40, 46, 0.85, PigPose{});
    cairo_restore(cr);
    return pic;
}

}  // namespace

// Adds one entry per picture, pairing an output path with the function that draws it. The loops
// capture their counters by value, because a reference would outlive the loop variable.
void registerScreens(std::vector<Job>& jobs) {
    // Message box and its buttons (each narrower than half the box).
    addPicture(jobs, "MsgBox/MsgBoxBg.png", [] { return panelWithTitle(400, 260, "", kGreen); });
    addButtonPair(jobs, "MsgBox/Sure", 140, 58, kGreen, "确定");
    addButtonPair(jobs, "MsgBox/Cancel", 140, 58, kRed, "取消");
    addButtonPair(jobs, "MsgBox/GoOn", 140, 58, kGreen, "继续");
    addButtonPair(jobs, "MsgBox/Quite", 140, 58, kRed, "退出");
    // Level complete and level failed.
    addPicture(jobs, "GameOver/Bg.png", gameOverBg);
    addPicture(jobs, "GameOver/PointsText.png", pointsText);
    addPicture(jobs, "GameOver/Y_Star.png", [] { return bigStar(true); });
    addPicture(jobs, "GameOver/B_Star.png", [] { return bigStar(false); });
    addPicture(jobs, "GameOver/Nums.png",
               [] { return digitAtlas("0123456789", 20, 33, hex(0xffd21e), ink()); });
    addPicture(jobs, "GameOver/PointsNums.png",
               [] { return digitAtlas("0123456789", 18, 23, hex(0xff7a3a), ink()); });
    addButtonPair(jobs, "GameOver/ShareBtnBg", 140, 58, kOrange, "分享");
    addPicture(jobs, "GameFaile/Bg.png", gameFailBg);
    addButtonPair(jobs, "GameFaile/Repeat", 140, 58, kGreen, "重玩");
    // Chest award.
    addPicture(jobs, "Chest/bg.png", chestBg);
    addPicture(jobs, "Chest/chest.png", openChest);
    addButtonPair(jobs, "Chest/get", 160, 58, kOrange, "领取");
    addPicture(jobs, "Chest/nums1.png",
               [] { return digitAtlas("0123456789", 20, 33, hex(0xff5a3a), ink()); });
    addPicture(jobs, "Chest/nums2.png",
               [] { return digitAtlas("0123456789", 20, 23, hex(0xffd21e), ink()); });
    // The file number is the awardIcon type, so the names and the branches there have to stay in
    // step.
    for (int t = 0; t <= 2; ++t)
        addPicture(jobs, "Chest/type" + num(t) + ".png", [t] { return awardIcon(t); });
    addCaption(jobs, "Chest/upgrade.png", "+1级", 26, hex(0x6aff4a), hex(0x1a5a0a));
    // Login and registration.
    // The 240-wide fields start at 0.4 W, so W = 460 leaves them 22 clear of the frame.
    addPicture(jobs, "GameLogin/LoginBg.png", [] { return panelWithTitle(460, 540, "", kBlue); });
    addPicture(jobs, "GameLogin/EditBg.png", [] { return editBg(48, 48); });
    addCaption(jobs, "GameLogin/GameLoginText.png", "账号登录", 34, hex(0xffe14a));
    addCaption(jobs, "GameLogin/TelephoneNumberText.png", "手机号", 24, hex(0x7a3a10),
               hex(0xfff3d6));
    addCaption(jobs, "GameLogin/PasswordText.png", "密码", 24, hex(0x7a3a10), hex(0xfff3d6));
    addButtonPair(jobs, "GameLogin/LoginBtnBg", 150, 60, kGreen, "登录");
    addButtonPair(jobs, "GameLogin/RegistBtnBg", 150, 60, kOrange, "注册");
    addCaption(jobs, "GameRegist/AccountRegistText.png", "注册账号", 34, hex(0xffe14a));
    addCaption(jobs, "GameRegist/NameText.png", "昵称", 24, hex(0x7a3a10), hex(0xfff3d6));
    addCaption(jobs, "GameRegist/SurePasswordText.png", "确认密码", 24, hex(0x7a3a10),
               hex(0xfff3d6));
    addButtonPair(jobs, "GameRegist/SureRegist", 180, 60, kGreen, "确认注册");
    // Settings.
    addPicture(jobs, "GameSet/SetBg.png",
               [] { return panelWithTitle(400, 420, "游戏设置", kBlue); });
    addPicture(jobs, "GameSet/Switch.png", switchTrack);
    addPicture(jobs, "GameSet/SwitchBtn1.png", switchKnob);
    addCaption(jobs, "GameSet/YinYue.png", "音乐", 30);
    addCaption(jobs, "GameSet/YinXiao.png", "音效", 30);
    addCaption(jobs, "GameSet/TiGan.png", "震动", 30);
    addButtonPair(jobs, "GameSet/PicBack", 96, 56, kBlue, "返回", 24);
    // Title page.
    addPicture(jobs, "FirstPage/Title.png", titleLogo);
    addButtonPair(jobs, "FirstPage/StartGameBtnBg", 240, 84, kGreen, "开始游戏", 34);
    addButtonPair(jobs, "FirstPage/SwitchAcc", 200, 64, kBlue, "切换账号", 26);
    // List screens' loose pictures.
    addPicture(jobs, "UiBg3.png", [] { return panelWithTitle(440, 720, "", kWood); });
    addCaption(jobs, "Ranking/Title.png", "排行榜", 40, hex(0xffe14a));
    addButtonPair(jobs, "Ranking/ShareBtnBg", 160, 60, kOrange, "分享");
    addCaption(jobs, "PropsHouse/Title.png", "道具屋", 40, hex(0xffe14a));
    addPicture(jobs, "PropsHouse/GoldPic.png", [] {
        Picture p(36, 28);
        drawBone(p.cr(), 18, 14, 32, 11, -20);
        return p;
    });
    addPicture(jobs, "PayAndTask/GoldPic.png", [] {
        Picture p(32, 26);
        drawBone(p.cr(), 16, 13, 28, 10, -20);
        return p;
    });
    addPicture(jobs, "PropsHouse/LV.png", lvBadge);
    addPicture(jobs, "PropsHouse/LvNums.png",
               [] { return digitAtlas("0123456789", 12, 14, hex(0xffffff), hex(0x1a3a7a)); });
    for (int id : {1001, 1002, 1003})
        addPicture(jobs, "PropsHouse/" + num(id) + ".png", [id] { return propIcon(id); });
    addButtonPair(jobs, "PropsHouse/UnLock", 110, 50, kPurple, "解锁", 22);
    // Not an addButtonPair: the names share no numbered stem, and the two differ in colour, grey
    // against blue, while both are drawn unpressed.
    for (int state = 1; state <= 2; ++state)
        addPicture(jobs, state == 1 ? "PayAndTask/RightTou.png" : "PayAndTask/RightBlue.png",
                   [state] {
                       Picture pic(150, 50);
                       drawButton(pic, {state == 1 ? hex(0x8a9aaa) : kBlue, "", 20, 16}, false);
                       return pic;
                   });
    addCaption(jobs, "PayAndTask/TaskText.png", "每日任务", 24);
    // Player heads and fallbacks.
    for (int n = 1; n <= 12; ++n)
        addPicture(jobs, "playerhead/" + num(n) + ".png", [n] { return playerHead(n); });
    addPicture(jobs, "btnres/btnnormal1.png", [] {
        Picture pic(120, 50);
        drawButton(pic, {kBlue, "", 20, 16}, false);
        return pic;
    });
    addPicture(jobs, "editres/editnormal.png", [] { return editBg(48, 40); });
    addPicture(jobs, "touming.png", [] { return Picture(8, 8); });
}

}  // namespace assetgen
