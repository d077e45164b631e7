// Run-screen mock-ups for reviewing the art in place: the written files of one chapter
// composed as the run lays them out on a 480 x 900 window (background, road, pigs at the
// lane geometry, runner, HUD). Written next to the contact sheet; never part of assets/.

#include "Mockup.h"

#include <jpeglib.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace assetgen {

namespace {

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
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, f);
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    Surface s(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, cinfo.output_width, cinfo.output_height));
    std::vector<uint8_t> row(cinfo.output_width * 3);
    uint8_t* data = cairo_image_surface_get_data(s.get());
    const int stride = cairo_image_surface_get_stride(s.get());
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW rows[1] = {row.data()};
        const unsigned y = cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, rows, 1);
        auto* dst = reinterpret_cast<uint32_t*>(data + y * stride);
        for (unsigned x = 0; x < cinfo.output_width; ++x)
            dst[x] = 0xff000000u | (row[x * 3] << 16) | (row[x * 3 + 1] << 8) | row[x * 3 + 2];
    }
    cairo_surface_mark_dirty(s.get());
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(f);
    return s;
}

Surface load(const std::filesystem::path& root, const std::string& name) {
    if (name.size() > 4 && name.substr(name.size() - 4) == ".jpg") return loadJpeg(root / name);
    Surface s(cairo_image_surface_create_from_png((root / name).c_str()));
    if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot read " + name);
    return s;
}

// Draws a picture with its anchor at a design point (y up), scaled.
void place(cairo_t* cr, const std::filesystem::path& root, const std::string& name, double x,
           double y, double ax = 0.5, double ay = 0.5, double scale = 1) {
    Surface s = load(root, name);
    const double w = cairo_image_surface_get_width(s.get()),
                 h = cairo_image_surface_get_height(s.get());
    cairo_save(cr);
    cairo_translate(cr, x, kH - y);
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, s.get(), -w * ax, -h * (1 - ay));
    cairo_paint(cr);
    cairo_restore(cr);
}

double laneX(int lane, double y) {
    return kW / 2 + (lane - 2) * (110 - 70 * y / 643);
}

}  // namespace

void writeRunMockup(const std::filesystem::path& assets, int chapter,
                    const std::filesystem::path& file) {
    Picture pic(static_cast<int>(kW), static_cast<int>(kH));
    cairo_t* cr = pic.cr();
    const std::string c = std::to_string(chapter);
    place(cr, assets, "GameScene/" + c + "/Bg.jpg", kW / 2, kH / 2);
    place(cr, assets, "GameScene/RoadRun1.png", kW / 2, 0, 0.5, 0);
    // Pigs on their way down: scale grows from 0.1 at the lane top to 1.1 at the bottom.
    const double rows[4][2] = {{0, 600}, {3, 470}, {1, 330}, {4, 190}};
    for (const auto& r : rows) {
        double y = r[1], scale = 0.1 + (643 - y) / 643;
        place(cr, assets, "Pig/Ordinary" + c + "_1.png", laneX(static_cast<int>(r[0]), y), y, 0.5,
              0.5, scale);
    }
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
    std::vector<uint8_t> bytes = pic.png();
    FILE* out = std::fopen(file.c_str(), "wb");
    if (!out) throw std::runtime_error("cannot write " + file.string());
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
}

}  // namespace assetgen
