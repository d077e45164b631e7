// The run's head-up display (pause, blood stars, bones, progress bar, charge button, struggle
// button), the loading spinner and the two first-run guide pages.

#include <cmath>
#include <string>

#include "Figures.h"
#include "Registry.h"

namespace assetgen {

namespace {

// Progress bar: Bar is cut from its left edge and sits at (0,0) inside BarBox, so both
// share one size.
constexpr int kBarW = 210, kBarH = 20;
// Both pictures centre their circles on half of this, so the refill lines up with the button drawn
// over it.
constexpr int kImpact = 96;         // ImpactBtn and ImpactBuffer
// Larger than the button, leaving room for the ring and rays of impactReady outside the button's
// 45 px rim.
constexpr int kImpactEffect = 120;  // SomeIcon's content size

// Round button with a drop shadow 2 px lower. The 3 px taken off the radius leaves room for that
// shadow and the outline: at size 56 the shadow ends at y 55.
Picture roundIcon(int size, Rgb base, bool pauseGlyph) {
    Picture pic(size, size);
    cairo_t* cr = pic.cr();
    double c = size / 2.0, r = size / 2.0 - 3;
    ellipse(cr, c, c + 2, r, r);
    fillColor(cr, hex(0x000000, 0.25));
    ellipse(cr, c, c, r, r);
    fillPatternStroke(cr, linear(0, 0, 0, size, {lighter(base, 0.35), base, darker(base, 0.15)}),
                      ink(), 2.5);
    ellipse(cr, c, c - r * 0.45, r * 0.7, r * 0.38);
    fillColor(cr, hex(0xffffff, 0.35));
    if (pauseGlyph) {
        for (int side = -1; side <= 1; side += 2) {
            // The bars are 0.26 r wide and centred 0.28 r from the middle, which leaves a gap of
            // 0.3 r between them.
            roundRect(cr, c + side * r * 0.28 - r * 0.13, c - r * 0.42, r * 0.26, r * 0.84, 3);
            fillStroke(cr, hex(0xffffff), darker(base, 0.5), 1.8);
        }
    } else {
        // Reaches further right than left because a triangle's weight lies near its flat side;
        // this way it looks centred in the circle.
        polygon(cr, {{c - r * 0.3, c - r * 0.45}, {c + r * 0.5, c}, {c - r * 0.3, c + r * 0.45}});
        fillStroke(cr, hex(0xffffff), darker(base, 0.5), 1.8);
    }
    return pic;
}

Picture lifeStar() {
    Picture pic(24, 24);
    drawCoinStar(pic.cr(), 12, 12.5, 11, hex(0xff4a5a), true);
    return pic;
}

Picture boneIcon(int w, int h) {
    Picture pic(w, h);
    drawBone(pic.cr(), w / 2.0, h / 2.0, w * 0.86, h * 0.4, -20);
    return pic;
}

// Backing plate, 24 px wider and 14 px taller than the bar, so a centred bar has a border of 12
// and 7 px. Half the height as corner radius gives it round ends.
Picture processBg() {
    Picture pic(kBarW + 24, kBarH + 14);
    cairo_t* cr = pic.cr();
    roundRect(cr, 1, 1, pic.width() - 2, pic.height() - 2, pic.height() / 2.0);
    fillPatternStroke(cr, linear(0, 0, 0, pic.height(), {hex(0x4a3a2e, 0.85), hex(0x2a1e16, 0.85)}),
                      ink(), 2);
    return pic;
}

Picture barBox() {
    Picture pic(kBarW, kBarH);
    cairo_t* cr = pic.cr();
    roundRect(cr, 1.5, 1.5, kBarW - 3, kBarH - 3, kBarH / 2.0 - 1);
    setColor(cr, hex(0x000000, 0.3));
    // Keeps the path, so the frame below is stroked along the same outline that was filled.
    cairo_fill_preserve(cr);
    strokeColor(cr, hex(0xfff2d0), 2.5);
    return pic;
}

Picture bar() {
    Picture pic(kBarW, kBarH);
    cairo_t* cr = pic.cr();
    // Inset 3 px because the frame of barBox covers the outer 2.75 px: an inset of 1.5 plus half
    // of its 2.5 px line. The fill therefore sits just inside the frame.
    roundRect(cr, 3, 3, kBarW - 6, kBarH - 6, kBarH / 2.0 - 3);
    fillPatternStroke(cr, linear(0, 3, 0, kBarH - 3, {hex(0xc8ff7a), hex(0x5ad02a), hex(0x3a9a1a)}),
                      {}, 0);
    // Slanted stripes every 14 px. The last starts at x 190 and leans to 196, well before the
    // rounded right end.
    for (int x = 8; x < kBarW - 8; x += 14) {  // moving stripes
        cairo_move_to(cr, x, kBarH - 4);
        cairo_line_to(cr, x + 6, 4);
        strokeColor(cr, hex(0xffffff, 0.25), 4);
    }
    return pic;
}

Picture progressHead() {
    Picture pic(36, 36);
    cairo_t* cr = pic.cr();
    ellipse(cr, 18, 18, 16, 16);
    fillStroke(cr, hex(0xfff2d0), ink(), 2);
    // The figure is centred on the point it is given, so passing y 26, 8 px below the disc's
    // middle, brings the upper part of the dog into the disc.
    drawDogFront(cr, 18, 26, 0.4, 0);
    return pic;
}

Picture impactButton() {
    // Drawn over the refill: its middle is glass so the rising fill shows through.
    Picture pic(kImpact, kImpact);
    cairo_t* cr = pic.cr();
    double c = kImpact / 2.0;
    cairo_arc(cr, c, c, c - 3, 0, 2 * M_PI);
    // Runs against the outer arc, so under cairo's default winding rule the inner circle cancels
    // out and becomes a hole. In the same direction the ring would fill in solid.
    cairo_arc_negative(cr, c, c, c - 14, 2 * M_PI, 0);
    fillPatternStroke(cr, linear(0, 0, 0, kImpact, {hex(0xffe07a), hex(0xe8901a), hex(0xb0580a)}),
                      ink(), 2.5);
    // Translucent glass over the hole, with the same radius as the ring's inner edge.
    ellipse(cr, c, c, c - 14, c - 14);
    fillColor(cr, hex(0x1a3a6a, 0.35));
    ellipse(cr, c, c - 16, c - 26, 12);
    fillColor(cr, hex(0xffffff, 0.3));
    cairo_move_to(cr, c + 6, c - 26);  // lightning
    cairo_line_to(cr, c - 12, c + 4);
    cairo_line_to(cr, c - 1, c + 4);
    cairo_line_to(cr, c - 6, c + 26);
    cairo_line_to(cr, c + 13, c - 6);
    cairo_line_to(cr, c + 2, c - 6);
    cairo_close_path(cr);
    fillStroke(cr, hex(0xffffff, 0.95), ink(), 2.2);
    text(cr, "冲锋", c, c + 32, 13, hex(0xffffff), hex(0x8a3a0a), 2);
    return pic;
}

// The refill under the button. Its radius of 40 lies between the ring's inner 34 and outer 45, so
// the edge of the disc stays hidden behind the ring.
Picture impactBuffer() {
    Picture pic(kImpact, kImpact);
    cairo_t* cr = pic.cr();
    double c = kImpact / 2.0;
    ellipse(cr, c, c, c - 8, c - 8);
    fillPatternStroke(cr, linear(0, 0, 0, kImpact, {hex(0xfff27a), hex(0xff9a2a), hex(0xe8501a)}),
                      {}, 0);
    for (int k = 0; k < 4; ++k) {
        ellipse(cr, c - 18 + k * 12, c + 10 - (k % 2) * 14, 4, 4);
        fillColor(cr, hex(0xffffff, 0.6));
    }
    return pic;
}

// Two alternating frames of a halo round the full button. The rays end 58 px from the centre,
// inside the picture's half size of 60.
Picture impactReady(int frame) {
    Picture pic(kImpactEffect, kImpactEffect);
    cairo_t* cr = pic.cr();
    double c = kImpactEffect / 2.0;
    glow(cr, c, c, c, hex(0xffe07a, frame == 1 ? 0.7 : 0.95));
    for (int k = 0; k < 12; ++k) {
        // Frame 2 turns the rays by 15 degrees, half the gap between two of them, so they seem to
        // jump into the spaces.
        double a = k * M_PI / 6 + (frame == 2 ? M_PI / 12 : 0);
        cairo_move_to(cr, c + 50 * std::cos(a), c + 50 * std::sin(a));
        cairo_line_to(cr, c + 58 * std::cos(a), c + 58 * std::sin(a));
    }
    strokeColor(cr, hex(0xffffff, 0.9), 4);
    cairo_arc(cr, c, c, frame == 1 ? 48 : 52, 0, 2 * M_PI);
    strokeColor(cr, hex(0xfff6c0), 3);
    return pic;
}

Picture struggle(bool pressed) {
    Picture pic(140, 56);
    drawButton(pic, {hex(0xe8402e), "狂点挣脱", 22, 18}, pressed);
    return pic;
}

// Twelve dots that grow from radius 4 to 9.5 and from alpha 0.25 to 0.91 going clockwise, so the
// ring reads as a trail with a bright head.
Picture loadFlash() {
    Picture pic(100, 100);
    cairo_t* cr = pic.cr();
    for (int k = 0; k < 12; ++k) {
        double a = k * M_PI / 6;
        ellipse(cr, 50 + 36 * std::cos(a), 50 + 36 * std::sin(a), 4 + k * 0.5, 4 + k * 0.5);
        fillStroke(cr, hex(0xffffff, 0.25 + k * 0.06), hex(0x3a2214, 0.3 + k * 0.05), 1.2);
    }
    drawBone(cr, 50, 50, 36, 10, -30);
    return pic;
}

void guideCard(cairo_t* cr, double x, double y, double w, double h, const std::string& title,
               const std::vector<std::string>& lines) {
    roundRect(cr, x, y, w, h, 24);
    fillPatternStroke(cr, linear(0, y, 0, y + h, {hex(0xfff8e6), hex(0xffe8b8)}), ink(), 3);
    roundRect(cr, x + 40, y - 24, w - 80, 50, 25);
    fillPatternStroke(cr, linear(0, y - 24, 0, y + 26, {hex(0xff8a5a), hex(0xe04a2a)}), ink(), 3);
    text(cr, title, x + w / 2, y + 1, 28, hex(0xffffff), hex(0x8a2a10), 2.5);
    for (size_t i = 0; i < lines.size(); ++i)
        text(cr, lines[i], x + w / 2, y + 62 + i * 44, 24, hex(0x5a3a1e), {}, 0);
}

// A dimmed page with the text baked in; page 1 explains steering and charging, and any other value
// gives the boss page.
Picture guidePage(int page) {
    Picture pic(540, 1067);
    cairo_t* cr = pic.cr();
    setColor(cr, hex(0x000000, 0.62));
    cairo_paint(cr);
    // The content is laid out from here and stays within the window's 900 px, so the taller
    // picture can lose its top and bottom edges. The cards, x 50 to 490, also fit the centred 480
    // px width.
    const double top = 1067 / 2.0 - 450;  // top of a 480 x 900 window
    if (page == 1) {
        guideCard(cr, 50, top + 140, 440, 250, "新手指引",
                  {"左右滑动屏幕，切换跑道", "躲开迎面冲来的猪猪", "捡起骨头，攒够就能升级道具"});
        // Swipe hand with arrows.
        double hy = top + 560;
        // side mirrors the arrow. It starts 60 px from the middle to stay clear of the hand, whose
        // palm is 30 px wide to either side.
        for (int side = -1; side <= 1; side += 2) {
            cairo_move_to(cr, 270 + side * 60, hy);
            cairo_line_to(cr, 270 + side * 150, hy);
            cairo_move_to(cr, 270 + side * 130, hy - 18);
            cairo_line_to(cr, 270 + side * 152, hy);
            cairo_line_to(cr, 270 + side * 130, hy + 18);
            strokeColor(cr, hex(0xffe14a), 8);
        }
        ellipse(cr, 270, hy + 10, 30, 38);
        fillStroke(cr, hex(0xffe0c0), ink(), 3);
        roundRect(cr, 258, hy - 60, 24, 60, 12);
        fillStroke(cr, hex(0xffe0c0), ink(), 3);
        guideCard(cr, 50, top + 680, 440, 130, "冲锋", {"冲锋按钮充满后点它，撞飞一路猪猪！"});
    } else {
        guideCard(cr, 50, top + 170, 440, 300, "大猪王来了",
                  {"大猪王守在路的尽头", "捡起落下的发光石头", "石头会自动砸向大猪王",
                   "小心它发起的攻击！"});
        // The default pose shows the boss neither roaring nor knocked out.
        drawPig(cr, 1, PigRank::BigBoss, 270, top + 640, 1.6, PigPose{});  // level 5's boss
    }
    // Outside the branches because both pages end with this prompt.
    text(cr, "点击屏幕继续", 270, top + 860, 24, hex(0xffffff), hex(0x000000, 0.6), 2);
    return pic;
}

}  // namespace

// Adds the jobs for the display, the spinner and the guide. Painters without parameters are passed
// by name; the others are wrapped in a lambda that fixes their arguments.
void registerHud(std::vector<Job>& jobs) {
    addPicture(jobs, "NewerGuide/1.png", [] { return guidePage(1); });
    addPicture(jobs, "NewerGuide/2.png", [] { return guidePage(2); });
    addPicture(jobs, "GameInterface/Pause.png", [] { return roundIcon(56, hex(0x3aa0e8), true); });
    addPicture(jobs, "GameInterface/Play.png", [] { return roundIcon(56, hex(0x4ac040), false); });
    addPicture(jobs, "GameInterface/LifeStar.png", lifeStar);
    addPicture(jobs, "GameInterface/GoldPic.png", [] { return boneIcon(40, 30); });
    // The slash comes first because it directly precedes 0 in ASCII, so the characters form an
    // unbroken run of codes. Keep their order.
    addPicture(jobs, "GameInterface/Nums.png",
               [] { return digitAtlas("/0123456789", 20, 27, hex(0xffe14a), ink()); });
    addPicture(jobs, "GameInterface/ProcessBg.png", processBg);
    addPicture(jobs, "GameInterface/BarBox.png", barBox);
    addPicture(jobs, "GameInterface/Bar.png", bar);
    addPicture(jobs, "GameInterface/Head.png", progressHead);
    addPicture(jobs, "GameInterface/ImpactBtn.png", impactButton);
    addPicture(jobs, "GameInterface/ImpactBuffer.png", impactBuffer);
    addPicture(jobs, "GameInterface/CanImpactEffect1.png", [] { return impactReady(1); });
    addPicture(jobs, "GameInterface/CanImpactEffect2.png", [] { return impactReady(2); });
    // Both states have the same size and label, so swapping them shows a press without moving the
    // button.
    addPicture(jobs, "GameInterface/Struggle1.png", [] { return struggle(false); });
    addPicture(jobs, "GameInterface/Struggle2.png", [] { return struggle(true); });
    addPicture(jobs, "Loading/LoadFlash.png", loadFlash);
}

}  // namespace assetgen
