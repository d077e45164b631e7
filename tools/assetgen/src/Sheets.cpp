// The four sprite sheets: their frames are drawn here, packed into one texture per sheet
// (shelf packing, never rotated) and described by an XML property list in the texture-atlas
// format the engine reads (frames: frame, offset, rotated, sourceSize, sourceColorRect;
// metadata: format 2, textureFileName, size).

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <utility>

#include "Figures.h"
#include "Registry.h"

namespace assetgen {

namespace {

// One sprite of a sheet. The name becomes the frame's key in the property list, so it must be
// unique within its sheet, and it is written there without escaping, so it must not contain XML
// characters such as & or <. The picture itself is made when buildSheet calls draw.
struct FrameDef {
    std::string name;
    std::function<Picture()> draw;
};

const Rgb kGreen = hex(0x4cc23a), kOrange = hex(0xff9a1e), kBlue = hex(0x3a9ae8);

// Makes one state of a button; callers list the two states as separate frames with equal sizes.
// The lambda copies name and caption, since the arguments are temporaries that are gone before the
// sheet is built.
FrameDef button(const std::string& name, int w, int h, Rgb base, const std::string& caption,
                bool pressed, double size = 24) {
    return {name, [=] {
                Picture pic(w, h);
                // A third of the height, capped at 18: a height of 44 gives 14.7, while 70 gives
                // 18.
                drawButton(pic, {base, caption, size, std::min(18.0, h / 3.0)}, pressed);
                return pic;
            }};
}

Picture rowBackground(int w, int h, Rgb face, Rgb line) {
    Picture pic(w, h);
    cairo_t* cr = pic.cr();
    // The inset of 3 leaves room for the outer half of the 2.5 wide border, which would otherwise
    // be cut at the picture's edge.
    roundRect(cr, 3, 3, w - 6, h - 6, 14);
    fillPatternStroke(cr, linear(0, 0, 0, h, {lighter(face, 0.35), face}), line, 2.5);
    return pic;
}

Picture cup(Rgb metal, int rank) {
    Picture pic(56, 56);
    cairo_t* cr = pic.cr();
    // Handles are full rings centred at x 12 and 44, on the sides of the bowl. They are drawn
    // first so that the bowl hides their inner halves.
    for (int side = -1; side <= 1; side += 2) {
        cairo_arc(cr, 28 + side * 16, 18, 8, 0, 2 * M_PI);
        doubleStroke(cr, ink(), 5, metal, 3);
    }
    cairo_move_to(cr, 12, 6);
    cairo_line_to(cr, 44, 6);
    cairo_curve_to(cr, 44, 30, 36, 36, 28, 36);
    cairo_curve_to(cr, 20, 36, 12, 30, 12, 6);
    cairo_close_path(cr);
    fillPatternStroke(cr, linear(12, 0, 44, 0, {lighter(metal, 0.5), metal, darker(metal, 0.2)}),
                      ink(), 2.2);
    roundRect(cr, 24, 36, 8, 8, 2);
    fillStroke(cr, metal, ink(), 1.8);
    roundRect(cr, 14, 44, 28, 9, 3);
    fillStroke(cr, darker(metal, 0.1), ink(), 2);
    text(cr, std::to_string(rank), 28, 20, 16, hex(0xffffff), darker(metal, 0.5), 2);
    return pic;
}

Picture chestIcon(Rgb body, Rgb band) {
    Picture pic(56, 48);
    cairo_t* cr = pic.cr();
    roundRect(cr, 6, 20, 44, 24, 4);
    fillPatternStroke(cr, linear(0, 20, 0, 44, {lighter(body, 0.2), darker(body, 0.2)}), ink(), 2);
    // The lid's flat edge is at y 22 and the body starts at 20, so drawing the lid second covers
    // the body's top line and leaves no gap.
    cairo_move_to(cr, 6, 22);
    cairo_curve_to(cr, 6, 4, 50, 4, 50, 22);
    cairo_close_path(cr);
    fillPatternStroke(cr, linear(0, 6, 0, 22, {lighter(body, 0.35), body}), ink(), 2);
    // Drawn after both parts so that the bands run unbroken over lid and body, 10 in from either
    // side. The lock follows because it lies over the seam.
    for (double x : {16.0, 40.0}) {
        cairo_rectangle(cr, x - 2.5, 10, 5, 34);
        fillColor(cr, band);
    }
    roundRect(cr, 24, 18, 8, 10, 2);
    fillStroke(cr, band, ink(), 1.4);
    return pic;
}

// A dark pill that the white name label reads on: a deep face, a thin light rim at the top.
Picture nameBox(Rgb face) {
    Picture pic(150, 40);
    cairo_t* cr = pic.cr();
    roundRect(cr, 2, 2, 146, 36, 18);
    fillPatternStroke(cr, linear(0, 0, 0, 40, {lighter(face, 0.12), face, darker(face, 0.15)}),
                      darker(face, 0.5), 2);
    roundRect(cr, 12, 4, 126, 6, 3);
    fillColor(cr, hex(0xffffff, 0.14));
    return pic;
}

Picture turnLight() {
    // Rotates forever: rays in a square picture so every angle looks alike.
    Picture pic(84, 84);
    cairo_t* cr = pic.cr();
    for (int k = 0; k < 12; ++k) {
        // Twelve rays, 30 degrees apart. Each is 0.24 radians wide, about 14 degrees, so the gaps
        // are slightly wider than the rays.
        double a = k * M_PI / 6;
        // Moving to the centre starts a new wedge; cairo_arc then adds the straight edge from
        // there to the start of the arc.
        cairo_move_to(cr, 42, 42);
        cairo_arc(cr, 42, 42, 40, a - 0.12, a + 0.12);
        cairo_close_path(cr);
    }
    // Fades to zero opacity at radius 40, where the rays end, so no hard edge shows while the
    // picture turns inside its 84 by 84 square.
    cairo_pattern_t* g = radial(42, 42, 4, 40, {hex(0xfff6a0, 0.95), hex(0xffd040, 0)});
    cairo_set_source(cr, g);
    // The context holds its own reference after cairo_set_source, so dropping ours here is fine
    // and prevents a leak.
    cairo_pattern_destroy(g);
    cairo_fill(cr);
    return pic;
}

Picture cupPic() {
    // Reuses the gold cup of the ranking sheet, reduced from 56 to 48, so the two stay alike when
    // the drawing changes.
    return cup(hex(0xffc81e), 1).thumbnail(48, 48);
}

Picture dayBox() {
    Picture pic(60, 60);
    cairo_t* cr = pic.cr();
    roundRect(cr, 3, 6, 54, 50, 10);
    fillPatternStroke(cr, linear(0, 6, 0, 56, {hex(0xffffff), hex(0xffe8c0)}), ink(), 2.2);
    roundRect(cr, 3, 6, 54, 14, 6);
    fillStroke(cr, hex(0xe8483a), ink(), 2.2);
    // The binder rings sit 12 either side of the middle at x 30 and are drawn last, over the red
    // header strip.
    for (double x : {18.0, 42.0}) {
        roundRect(cr, x - 3, 1, 6, 12, 3);
        fillStroke(cr, hex(0xc8c8d0), ink(), 1.5);
    }
    return pic;
}

Picture dayPic() {
    // Laid over the day box: a ribbon corner reading "天" so the day number stands alone.
    Picture pic(60, 60);
    cairo_t* cr = pic.cr();
    polygon(cr, {{36, 58}, {58, 36}, {58, 58}});
    fillStroke(cr, hex(0xff9a1e), ink(), 1.5);
    text(cr, "天", 51, 51, 12, hex(0xffffff), {}, 0);
    return pic;
}

Picture arrow() {
    Picture pic(24, 28);
    cairo_t* cr = pic.cr();
    polygon(cr, {{12, 2}, {22, 14}, {16, 14}, {16, 26}, {8, 26}, {8, 14}, {2, 14}});
    fillPatternStroke(cr, linear(0, 2, 0, 26, {hex(0xaaff6a), hex(0x3aa01a)}), ink(), 2);
    return pic;
}

Picture propsBox() {
    Picture pic(76, 76);
    cairo_t* cr = pic.cr();
    roundRect(cr, 3, 3, 70, 70, 16);
    fillPatternStroke(cr, radial(30, 26, 4, 60, {hex(0xffffff), hex(0xcfe8ff)}), hex(0x2f6fb8), 3);
    return pic;
}

// A frame's rectangle in the texture, in pixels from the top left.
struct Placed {
    int x, y, w, h;
};

// Draws a sheet's frames, packs them, copies them into one texture and writes the matching
// property list. pics, placed and defs share one index throughout, so sorting is done on lists of
// indices and the three are left in their listed order.
void buildSheet(Sink& sink, const std::string& stem, const std::vector<FrameDef>& defs) {
    std::vector<Picture> pics;
    pics.reserve(defs.size());
    for (const auto& d : defs)
        pics.push_back(d.draw());
    std::vector<size_t> order(defs.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Tallest first, so the first frame on a shelf fixes its height and little space is lost above
    // shorter ones. The stable sort keeps equal heights in listed order, which makes the layout
    // repeatable.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return pics[a].height() > pics[b].height(); });
    // Empty pixels around frames keep neighbours from bleeding in when the texture is sampled with
    // filtering.
    constexpr int kPad = 2;
    int maxW = 0;
    for (const auto& p : pics)
        maxW = std::max(maxW, p.width());
    // Wide enough for the widest frame plus padding on both sides, so a frame that starts a shelf
    // fits on it. Widths up to 508 give the minimum of 512; a frame 600 wide would give 604.
    const int sheetW = std::max(512, maxW + 2 * kPad);
    std::vector<Placed> placed(defs.size());
    int x = kPad, y = kPad, shelfH = 0;
    for (size_t i : order) {
        const Picture& p = pics[i];
        // Starts a new shelf when the frame and its right padding do not fit. In the ranking sheet
        // the first 400 by 80 row lands at (2, 2) and moves x to 404. The second would need 404 +
        // 400 + 2 = 806, more than 512, so it goes to (2, 84). A 96 wide button still fits beside
        // it, since 404 + 96 + 2 = 502.
        if (x + p.width() + kPad > sheetW) {
            x = kPad;
            y += shelfH + kPad;
            shelfH = 0;
        }
        placed[i] = {x, y, p.width(), p.height()};
        x += p.width() + kPad;
        shelfH = std::max(shelfH, p.height());
    }
    // The last shelf is still open after the loop, so its height is added here. The ranking sheet
    // ends with a 40 tall shelf at y 224, giving 224 + 40 + 2 = 266. The height is not rounded up
    // to a power of two.
    const int sheetH = y + shelfH + kPad;
    Picture texture(sheetW, sheetH);
    for (size_t i = 0; i < defs.size(); ++i) {
        // The offset puts the frame's own origin at its place in the texture. Painting outside the
        // source surface adds nothing, so frames copied earlier stay intact.
        cairo_set_source_surface(texture.cr(), pics[i].surface(), placed[i].x, placed[i].y);
        cairo_paint(texture.cr());
        // The sink also receives the frame on its own, with its name and sheet, besides the packed
        // texture below.
        sink.frame(defs[i].name, stem, pics[i]);
    }
    const std::string png = stem + ".png";
    // The property list names the texture without its folder: Ranking/RankingRes.png becomes
    // RankingRes.png. Without a slash, rfind gives npos, and adding 1 wraps to 0, which keeps the
    // whole name.
    const std::string pngName = png.substr(png.rfind('/') + 1);
    std::ostringstream plist;
    plist << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
             "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
             "<plist version=\"1.0\">\n<dict>\n    <key>frames</key>\n    <dict>\n";
    std::vector<size_t> byName(defs.size());
    for (size_t i = 0; i < byName.size(); ++i)
        byName[i] = i;
    // Entries are written in name order, so reordering the definitions does not reorder the list,
    // though it may move frames of equal height. std::sort leaves the order of equal names open,
    // one more reason to keep them unique.
    std::sort(byName.begin(), byName.end(),
              [&](size_t a, size_t b) { return defs[a].name < defs[b].name; });
    for (size_t i : byName) {
        // Frames are neither trimmed nor turned. That is why the offset is zero, rotated is false,
        // and the frame, source rectangle and source size repeat the same width and height.
        const Placed& p = placed[i];
        plist << "        <key>" << defs[i].name << "</key>\n        <dict>\n"
              << "            <key>frame</key>\n            <string>{{" << p.x << "," << p.y
              << "},{" << p.w << "," << p.h << "}}</string>\n"
              << "            <key>offset</key>\n            <string>{0,0}</string>\n"
              << "            <key>rotated</key>\n            <false/>\n"
              << "            <key>sourceColorRect</key>\n            <string>{{0,0},{" << p.w
              << "," << p.h << "}}</string>\n"
              << "            <key>sourceSize</key>\n            <string>{" << p.w << "," << p.h
              << "}</string>\n        </dict>\n";
    }
    plist << "    </dict>\n    <key>metadata</key>\n    <dict>\n"
          << "        <key>format</key>\n        <integer>2</integer>\n"
          << "        <key>size</key>\n        <string>{" << sheetW << "," << sheetH
          << "}</string>\n"
          << "        <key>textureFileName</key>\n        <string>" << pngName << "</string>\n"
          << "    </dict>\n</dict>\n</plist>\n";
    // The texture and its list share one stem and come from the same run, so the coordinates match
    // the pixels.
    sink.put(png, texture);
    sink.putText(stem + ".plist", plist.str());
}

// Queues one job per sheet, which produces both texture and list. The definitions are moved into
// the job so that it owns them after registerSheets returns.
void addSheet(std::vector<Job>& jobs, const std::string& stem, std::vector<FrameDef> defs) {
    jobs.push_back(
        Job{stem, [stem, defs = std::move(defs)](Sink& sink) { buildSheet(sink, stem, defs); }});
}

}  // namespace

void registerSheets(std::vector<Job>& jobs) {
    addSheet(jobs, "ChooseLayer/ChooseLayerRes",
             {{"CupPic.png", cupPic},
              button("SetBtnBg1.png", 120, 70, kBlue, "设置", false, 28),
              button("SetBtnBg2.png", 120, 70, kBlue, "设置", true, 28),
              button("PropsHouseBtn1.png", 120, 70, kOrange, "道具", false, 28),
              button("PropsHouseBtn2.png", 120, 70, kOrange, "道具", true, 28),
              {"TurnLight.png", turnLight}});
    addSheet(jobs, "Ranking/RankingRes",
             {button("Back1.png", 96, 56, kBlue, "返回", false),
              button("Back2.png", 96, 56, kBlue, "返回", true),
              {"CellBg1.png", [] { return rowBackground(400, 80, hex(0xffe08a), hex(0xb07a1a)); }},
              {"CellBg2.png", [] { return rowBackground(400, 80, hex(0xfff3d6), hex(0xb08a5a)); }},
              {"GoldenCup.png", [] { return cup(hex(0xffc81e), 1); }},
              {"SilverCup.png", [] { return cup(hex(0xc8d0d8), 2); }},
              {"CopperCup.png", [] { return cup(hex(0xd8885a), 3); }},
              {"GoldenChest.png", [] { return chestIcon(hex(0xc07a3a), hex(0xffd21e)); }},
              {"SilverChest.png", [] { return chestIcon(hex(0x9a7a5a), hex(0xd8e0e8)); }},
              {"CopperChest.png", [] { return chestIcon(hex(0x8a5a3a), hex(0xd8885a)); }},
              {"CommonChest.png", [] { return chestIcon(hex(0x7a6a5a), hex(0x9a9a9a)); }},
              {"NameBox1.png", [] { return nameBox(hex(0x9a520c)); }},
              {"NameBox2.png", [] { return nameBox(hex(0x6e5a46)); }},
              {"GoldPic.png", [] {
                   // Slightly smaller than the bone in the props house, 30 long instead of 32, in
                   // a picture of its own size.
                   Picture p(34, 28);
                   drawBone(p.cr(), 17, 14, 30, 10, -20);
                   return p;
               }}});
    addSheet(
        jobs, "PayAndTask/PayAndTaskRes",
        {{"AwardText.png",
          [] { return captionPicture("奖励", 20, hex(0xffffff), hex(0x7a3a10), 6, 2); }},
         button("BackBg1.png", 96, 56, kBlue, "返回", false),
         button("BackBg2.png", 96, 56, kBlue, "返回", true),
         {"DayBox.png", dayBox},
         {"DayPic.png", dayPic},
         button("ReceiveBtnBg1.png", 90, 44, kGreen, "领取", false, 20),
         button("ReceiveBtnBg2.png", 90, 44, kGreen, "领取", true, 20),
         {"TaskCellBg.png", [] { return rowBackground(400, 76, hex(0xfff3d6), hex(0xb08a5a)); }}});
    addSheet(jobs, "PropsHouse/PropsHouseRes",
             {{"Arrow.png", arrow},
              button("BackBtn1.png", 96, 56, kBlue, "返回", false),
              button("BackBtn2.png", 96, 56, kBlue, "返回", true),
              {"CellBg.png", [] { return rowBackground(400, 84, hex(0xfff3d6), hex(0xb08a5a)); }},
              {"PropsBox.png", propsBox},
              button("UpLevel1.png", 110, 50, kGreen, "升级", false, 22),
              button("UpLevel2.png", 110, 50, kGreen, "升级", true, 22)});
}

}  // namespace assetgen
