// Run-screen mock-ups for reviewing the art in place: the written files of one chapter
// composed as the run lays them out on a 480 x 900 window (background, road, pigs at the
// lane geometry, runner, HUD). Written next to the contact sheet; never part of assets/.

#include "Mockup.h"

#include <jpeglib.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace assetgen {

namespace {

// The window size in design points, where y runs up from the bottom edge. Both are double, so
// products such as kH * 14 / 15 keep their fraction.
constexpr double kW = 480, kH = 900;

struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

Surface loadJpeg(const std::filesystem::path& file) {
    FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) throw std::runtime_error("cannot open " + file.string());
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr jerr;
    // The error manager has to be in place before the decompressor is created, because creation
    // already reports problems through it.
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, f);
    jpeg_read_header(&cinfo, TRUE);
    // Set between reading the header, which picks a default, and starting the decoder, which fixes
    // the choice. The row buffer and the unpacking loop both count on three bytes per pixel.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    Surface s(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, cinfo.output_width, cinfo.output_height));
    std::vector<uint8_t> row(cinfo.output_width * 3);
    uint8_t* data = cairo_image_surface_get_data(s.get());
    // The stride is in bytes and belongs to cairo, so rows are addressed through it and not
    // through width * 4.
    const int stride = cairo_image_surface_get_stride(s.get());
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW rows[1] = {row.data()};
        // Read before the scanline call, which advances the counter. Taken afterwards, each row
        // would land one too low and the last one outside the surface.
        const unsigned y = cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, rows, 1);
        auto* dst = reinterpret_cast<uint32_t*>(data + y * stride);
        // An RGB24 pixel is one native 32-bit word with red in bits 16 to 23, so the bytes 12, 34,
        // 56 (hex) become 0xff123456 on either byte order.
        for (unsigned x = 0; x < cinfo.output_width; ++x)
            dst[x] = 0xff000000u | (row[x * 3] << 16) | (row[x * 3 + 1] << 8) | row[x * 3 + 2];
    }
    // The pixels were written behind cairo's back, so it must be told before the surface is used
    // as a source.
    cairo_surface_mark_dirty(s.get());
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(f);
    return s;
}

// Chooses the decoder by a case-sensitive ".jpg" ending; other names are read as PNG. The length
// test keeps the subtraction inside substr from wrapping on short names.
Surface load(const std::filesystem::path& root, const std::string& name) {
    if (name.size() > 4 && name.substr(name.size() - 4) == ".jpg") return loadJpeg(root / name);
    Surface s(cairo_image_surface_create_from_png((root / name).c_str()));
    // On failure cairo returns a surface in an error state, not null, so the status is the thing
    // to test.
    if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot read " + name);
    return s;
}

// Draws a picture with its anchor at a design point (y up), scaled.
void place(cairo_t* cr, const std::filesystem::path& root, const std::string& name, double x,
           double y, double ax = 0.5, double ay = 0.5, double scale = 1) {
    // The file is read again on each call, so a picture placed three times is decoded three times.
    Surface s = load(root, name);
    const double w = cairo_image_surface_get_width(s.get()),
                 h = cairo_image_surface_get_height(s.get());
    cairo_save(cr);
    // Flips to cairo's y-down rows: design y 900 is row 0 and y 0 is row 900. Translating before
    // scaling makes the picture grow about its anchor.
    cairo_translate(cr, x, kH - y);
    cairo_scale(cr, scale, scale);
    // ax and ay are fractions from the left and bottom of the picture. With ay 0 the offset is -h
    // and the picture stands on the point; with ay 1 it is 0 and the picture hangs below it.
    cairo_set_source_surface(cr, s.get(), -w * ax, -h * (1 - ay));
    cairo_paint(cr);
    cairo_restore(cr);
}

// Draws a sheet frame: its rectangle is read from the plist text.
void placeFrame(cairo_t* cr, const std::filesystem::path& root, const std::string& plist,
                const std::string& frame, double x, double y) {
    std::ifstream in(root / plist);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    // A plain text search, not a plist parser: it takes the first matching key and then the first
    // string element after it, so the rectangle must be the first string in the frame's entry.
    size_t at = text.find("<key>" + frame + "</key>");
    if (at == std::string::npos) throw std::runtime_error("no frame " + frame + " in " + plist);
    int fx, fy, fw, fh;
    size_t open = text.find("<string>", at);
    // Expects {{x,y},{width,height}} in sheet pixels, measured from the top left; fewer than four
    // numbers read counts as a bad frame.
    if (std::sscanf(text.c_str() + open, "<string>{{%d,%d},{%d,%d}}", &fx, &fy, &fw, &fh) != 4)
        throw std::runtime_error("bad frame " + frame);
    // Drops the six characters of ".plist", so "ChooseLayer/ChooseLayerRes.plist" leads to
    // "ChooseLayer/ChooseLayerRes.png" next to it.
    Surface sheet = load(root, plist.substr(0, plist.size() - 6) + ".png");
    cairo_save(cr);
    cairo_translate(cr, x - fw / 2.0, kH - y - fh / 2.0);
    // The clip limits painting to the frame's own size. The sheet is then shifted so that the
    // frame's top left corner meets the origin; without the clip its neighbours would show too.
    cairo_rectangle(cr, 0, 0, fw, fh);
    cairo_clip(cr);
    cairo_set_source_surface(cr, sheet.get(), -fx, -fy);
    cairo_paint(cr);
    cairo_restore(cr);
}

void save(const Picture& pic, const std::filesystem::path& file) {
    // Encoded before the file is opened, so a failed encoding does not truncate an existing file.
    std::vector<uint8_t> bytes = pic.png();
    FILE* out = std::fopen(file.c_str(), "wb");
    if (!out) throw std::runtime_error("cannot write " + file.string());
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
}

// Lanes run from 0 to 4 with 2 in the middle. Their spacing narrows from 110 at y 0 to 40 at y
// 643, so lane 3 at y 250 lies at 240 + 82.8 = 322.8.
double laneX(int lane, double y) {
    return kW / 2 + (lane - 2) * (110 - 70 * y / 643);
}

}  // namespace

// Later calls paint over earlier ones, so the order runs from background to HUD. The file is
// written only at the end; a picture that cannot be loaded throws before that.
void writeRunMockup(const std::filesystem::path& assets, int chapter,
                    const std::filesystem::path& file) {
    Picture pic(static_cast<int>(kW), static_cast<int>(kH));
    cairo_t* cr = pic.cr();
    const std::string c = std::to_string(chapter);
    place(cr, assets, "GameScene/" + c + "/Bg.jpg", kW / 2, kH / 2);
    place(cr, assets, "GameScene/RoadRun1.png", kW / 2, 0, 0.5, 0);
    // Pigs on their way down: scale grows from 0.1 at the lane top to 1.1 at the bottom.
    const double rows[4][2] = {{0, 600}, {3, 470}, {1, 330}, {4, 190}};
    // The rows go from far to near, so a nearer, larger pig covers a farther one where they
    // overlap.
    for (const auto& r : rows) {
        // At y 330 this gives 0.1 + 313 / 643, about 0.59.
        double y = r[1], scale = 0.1 + (643 - y) / 643;
        place(cr, assets, "Pig/Ordinary" + c + "_1.png", laneX(static_cast<int>(r[0]), y), y, 0.5,
              0.5, scale);
    }
    // The same scale rule written out: 243 is 643 - 400, and 393 on the next line is 643 - 250.
    // Moving either item means changing its numerator as well.
    place(cr, assets, "Props/Props0.png", laneX(2, 400), 400, 0.5, 0.5, 0.1 + 243.0 / 643);
    place(cr, assets, "Pig/Small" + c + "_1.png", laneX(3, 250), 250, 0.5, 0.5, 0.1 + 393.0 / 643);
    place(cr, assets, "Person/1/NormalRun1.png", laneX(2, 65), 65);
    if (chapter == 4) place(cr, assets, "Volcano/1.png", 70, 600);
    place(cr, assets, "GameInterface/ProcessBg.png", kW / 2, kH * 14 / 15);
    place(cr, assets, "GameInterface/BarBox.png", kW / 2, kH * 14 / 15);
    place(cr, assets, "GameInterface/Pause.png", kW * 7 / 8, kH * 14 / 15);
    for (int i = 0; i < 3; ++i)
        place(cr, assets, "GameInterface/LifeStar.png", kW / 16 + i * 24, kH * 24 / 25);
    place(cr, assets, "GameInterface/GoldPic.png", kW / 16, kH * 10 / 11);
    place(cr, assets, "GameInterface/ImpactBuffer.png", kW - 60, 300);
    place(cr, assets, "GameInterface/ImpactBtn.png", kW - 60, 300);
    save(pic, file);
}

// Each block composes and saves its own picture, which is released at the closing brace. An
// exception in a later block leaves the earlier files written.
void writeMenuMockups(const std::filesystem::path& a, const std::filesystem::path& stem) {
    {  // Title page after the intro.
        Picture pic(static_cast<int>(kW), static_cast<int>(kH));
        cairo_t* cr = pic.cr();
        place(cr, a, "UiBg1.jpg", kW / 2, kH / 2);
        place(cr, a, "FirstPage/Title.png", kW / 2, kH * 7 / 8);
        place(cr, a, "FirstPage/StartGameBtnBg1.png", 240, 225);
        place(cr, a, "FirstPage/BtnEffect/5.png", 230, 253);
        place(cr, a, "FirstPage/SwitchAcc1.png", 240, 112.5);
        save(pic, stem.string() + "-title.png");
    }
    {  // Chapter map on the strip, scrolled to its start.
        Picture pic(static_cast<int>(kW), static_cast<int>(kH));
        cairo_t* cr = pic.cr();
        place(cr, a, "UiBg2.png", kW / 2, kH / 2);
        place(cr, a, "ChooseLayer/MoveLayerBg.png", 240.72, 472.05);
        // Spots are given in strip coordinates and shifted below, so the first lands at 195.72,
        // 322.05. Chapters 4 and 5 have their centres to the right of the 480-wide window.
        const double spots[5][2] = {{195, 200}, {170, 440}, {480, 530}, {820, 515}, {650, 270}};
        for (int c = 1; c <= 5; ++c) {
            double x = spots[c - 1][0] + 0.72, y = spots[c - 1][1] + 472.05 - 350;
            place(cr, a,
                  "ChooseLayer/BigPoints" + std::to_string(c) + (c <= 2 ? "_1.png" : "_2.png"), x,
                  y);
            for (int k = 0; k < 3; ++k) {
                // The outer two stars sit 20 above the middle one: about y - 40.7 against y -
                // 60.7.
                double sx = x + (k - 1) * 40, sy = y - 85 + 170 / 7.0 + (k == 1 ? 0 : 20);
                place(cr, a, "ChooseLayer/Star2.png", sx, sy);
                // The filled star goes over the empty one at the same point, giving chapter 1 two
                // stars out of three.
                if (c == 1 && k < 2) place(cr, a, "ChooseLayer/Star1.png", sx, sy);
            }
        }
        // Drawn after the strip and its points so that the bars cover them. The anchors pin this
        // one to the top edge and the next to the bottom edge.
        place(cr, a, "ChooseLayer/BgUp.png", kW / 2, kH, 0.5, 1);
        place(cr, a, "ChooseLayer/BgDown.png", kW / 2, 0, 0.5, 0);
        for (double bx : {124.8, 364.8})
            place(cr, a, "ChooseLayer/LabelBg.png", bx, 847.06);
        placeFrame(cr, a, "ChooseLayer/ChooseLayerRes.plist", "CupPic.png", 124.8 - 85 - 20,
                   847.06);
        place(cr, a, "ChooseLayer/RankBtnBg1.png", 124.8 + 85, 847.06);
        place(cr, a, "ChooseLayer/GoldPic.png", 364.8 - 85 - 20, 847.06);
        // Must come before the button at the same centre, or it would cover it.
        placeFrame(cr, a, "ChooseLayer/ChooseLayerRes.plist", "TurnLight.png", 364.8 + 85, 847.06);
        place(cr, a, "ChooseLayer/GoldBtnBg1.png", 364.8 + 85, 847.06);
        placeFrame(cr, a, "ChooseLayer/ChooseLayerRes.plist", "SetBtnBg1.png", 80, 60);
        placeFrame(cr, a, "ChooseLayer/ChooseLayerRes.plist", "PropsHouseBtn1.png", 208, 60);
        place(cr, a, "ChooseLayer/StartGameBtn1.png", 384, 60);
        save(pic, stem.string() + "-map.png");
    }
    {  // Level picker of chapter 1 (band centred on the window), levels 1-3 open, 3 selected.
        Picture pic(static_cast<int>(kW), static_cast<int>(kH));
        cairo_t* cr = pic.cr();
        place(cr, a, "UiBg2.png", kW / 2, kH / 2);
        place(cr, a, "ChooseLayer/SmallPointsBg.png", 0, 450, 0, 0.5);
        // Offsets from the band's centre; adding 450 puts the first level at y 210.
        const double spots[5][2] = {{352, -240}, {192, -130}, {320, 0}, {128, 90}, {288, 210}};
        const int variant[5] = {1, 1, 3, 3, 5};
        const char* pig[5] = {"Ordinary", "Ordinary", "Small", "Small", "Big"};
        for (int k = 0; k < 5; ++k) {
            // One suffix serves the normal, disabled and selected pictures, so they must share
            // their numbering: the third level uses "1_3.png".
            std::string tail = "1_" + std::to_string(variant[k]) + ".png";
            double x = spots[k][0], y = spots[k][1] + 450;
            const bool open = k < 3;
            place(cr, a, std::string("ChooseLayer/") + (open ? "Normal" : "Disable") + tail, x, y);
            if (k == 2) place(cr, a, "ChooseLayer/Select" + tail, x, y);
            // The normal picture's height drives the layout even for closed levels, so that file
            // has to exist for each variant listed above.
            const double h =
                cairo_image_surface_get_height(load(a, "ChooseLayer/Normal" + tail).get());
            // y - h / 2 is the bottom edge of the level picture, so the pig is centred 55 percent
            // of the way up, at half size.
            place(cr, a, std::string("Pig/") + pig[k] + "1_1.png", x, y - h / 2 + h * 0.55, 0.5,
                  0.5, 0.5);
            for (int st = 0; st < 3; ++st)
                place(cr, a, st < 2 && open ? "ChooseLayer/Star1.png" : "ChooseLayer/Star2.png",
                      x + (st - 1) * 40, y - h / 2 + h / 7 + (st == 1 ? 0 : 20));
        }
        place(cr, a, "ChooseLayer/Cha.png", kW - 50, 450 + 320 - 50);
        place(cr, a, "ChooseLayer/BgUp.png", kW / 2, kH, 0.5, 1);
        place(cr, a, "ChooseLayer/BgDown.png", kW / 2, 0, 0.5, 0);
        save(pic, stem.string() + "-picker.png");
    }
    {  // Props house list (three rows) on the list panel.
        Picture pic(static_cast<int>(kW), static_cast<int>(kH));
        cairo_t* cr = pic.cr();
        place(cr, a, "UiBg2.png", kW / 2, kH / 2);
        // Loaded here only for its height, which sets how far the panel drops below the window's
        // centre.
        Surface title = load(a, "PropsHouse/Title.png");
        const double th = cairo_image_surface_get_height(title.get());
        const double panelY = kH / 2 - th;
        place(cr, a, "UiBg3.png", kW / 2, panelY);
        place(cr, a, "PropsHouse/Title.png", kW / 2, panelY + 360 + 5);
        placeFrame(cr, a, "PropsHouse/PropsHouseRes.plist", "BackBtn1.png", 432, 843.75);
        place(cr, a, "PropsHouse/GoldPic.png", 160, 843.75);
        // Works out to panelY + 330, so the three row centres fall at panelY + 288, + 204 and +
        // 120.
        const double rowH = 84, listTop = panelY - 360 + 720 * 2 / 3.0 + 2.5 * rowH;
        const char* ids[3] = {"1001", "1002", "1003"};
        for (int r = 0; r < 3; ++r) {
            // Rows are counted downwards from listTop. left is 40, the left edge of a cell 400
            // wide, and the items in the row are placed from it.
            double cy = listTop - rowH * (r + 0.5), left = kW / 2 - 200;
            placeFrame(cr, a, "PropsHouse/PropsHouseRes.plist", "CellBg.png", kW / 2, cy);
            placeFrame(cr, a, "PropsHouse/PropsHouseRes.plist", "PropsBox.png", left + 400 / 9.0,
                       cy);
            place(cr, a, std::string("PropsHouse/") + ids[r] + ".png", left + 400 / 9.0, cy);
            place(cr, a, "PropsHouse/LV.png", left + 400 / 9.0 - 33 + 22, cy - 33 + 13);
            place(cr, a, "PropsHouse/GoldPic.png", left + 400 / 3.0, cy);
            if (r < 2)
                placeFrame(cr, a, "PropsHouse/PropsHouseRes.plist", "UpLevel1.png", left + 400 - 55,
                           cy);
            else
                place(cr, a, "PropsHouse/UnLock1.png", left + 400 - 55, cy);
        }
        save(pic, stem.string() + "-props.png");
    }
}

}  // namespace assetgen
