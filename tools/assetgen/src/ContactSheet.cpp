/*
 * Groups pictures by folder and writes one PNG sheet per folder, with each picture on a
 * checkerboard above its name. Worker threads take folders from a shared counter; each sorts its
 * cells, measures and places them, draws the sheet and writes it. Cells only point at the caller's
 * outputs, which must stay alive with their pictures until the call returns. Failures travel back
 * as text and are thrown after all threads have joined.
 */
#include "ContactSheet.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <fstream>
#include <map>
#include <stdexcept>
#include <thread>

namespace assetgen {

namespace {

constexpr int kPad = 12;       // space around every cell
constexpr int kLabelH = 18;    // caption band under a picture
constexpr int kTitleH = 40;    // folder name band at the top
constexpr int kSheetW = 1280;  // sheets grow wider only for a wider picture
constexpr double kLabelSize = 11.5;

std::string baseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "Run2" before "Run10": digit runs compare by value.
bool naturalLess(const std::string& a, const std::string& b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (std::isdigit(static_cast<unsigned char>(a[i])) &&
            std::isdigit(static_cast<unsigned char>(b[j]))) {
            size_t ie = i, je = j;
            while (ie < a.size() && std::isdigit(static_cast<unsigned char>(a[ie])))
                ++ie;
            while (je < b.size() && std::isdigit(static_cast<unsigned char>(b[je])))
                ++je;
            const long x = std::stol(a.substr(i, ie - i)), y = std::stol(b.substr(j, je - j));
            if (x != y) return x < y;
            i = ie;
            j = je;
        } else {
            if (a[i] != b[j]) return a[i] < b[j];
            ++i;
            ++j;
        }
    }
    return a.size() - i < b.size() - j;
}

// out is borrowed. drawSheet fills in the size, then layout the position, so neither is valid
// before those steps.
struct Cell {
    const Output* out;
    std::string label;
    int x = 0, y = 0, w = 0, h = 0;  // the cell; the picture sits at its top centre
};

void checker(cairo_t* cr, double x, double y, double w, double h) {
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    setColor(cr, hex(0xc4ccd3));
    cairo_paint(cr);
    setColor(cr, hex(0x9aa6b0));
    // Odd rows start 8 further right, which gives the chequered pattern. Squares may overshoot the
    // right and bottom edges; the clip trims them.
    for (int yy = 0; yy < h; yy += 8)
        for (int xx = (yy / 8) % 2 * 8; xx < w; xx += 16)
            cairo_rectangle(cr, x + xx, y + yy, 8, 8);
    cairo_fill(cr);
    cairo_restore(cr);
}

// Shelf layout in name order; returns the sheet height.
int layout(std::vector<Cell>& cells, int sheetW) {
    int x = kPad, y = kTitleH, shelfH = 0;
    for (Cell& c : cells) {
        // On a 1280 sheet, cells 600, 600 and 100 wide start at 12 and 624, but the third would
        // end at 1336, past 1268, and wraps. The x > kPad test stops a cell that is too wide from
        // opening an empty shelf.
        if (x > kPad && x + c.w > sheetW - kPad) {
            x = kPad;
            y += shelfH + kPad;
            shelfH = 0;
        }
        c.x = x;
        c.y = y;
        x += c.w + kPad;
        shelfH = std::max(shelfH, c.h);
    }
    return y + shelfH + kPad;
}

Picture drawSheet(const std::string& folder, std::vector<Cell>& cells) {
    int sheetW = kSheetW;
    for (Cell& c : cells) {
        const Picture& p = *c.out->shown;
        c.w = std::max(p.width(), static_cast<int>(textWidth(c.label, kLabelSize, false)) + 4);
        c.h = p.height() + kLabelH;
        sheetW = std::max(sheetW, c.w + 2 * kPad);
    }
    // Every cell must be measured and the width final before layout runs, since wrapping depends
    // on both.
    Picture sheet(sheetW, layout(cells, sheetW));
    cairo_t* cr = sheet.cr();
    setColor(cr, hex(0x4d5b68));
    cairo_paint(cr);
    const std::string title = (folder.empty() ? std::string("(root)") : folder + "/") + "  " +
                              std::to_string(cells.size()) + " pictures at game scale";
    text(cr, title, sheetW / 2.0, kTitleH / 2.0, 18, hex(0xffffff), {}, 0, true);
    for (const Cell& c : cells) {
        const Picture& p = *c.out->shown;
        const double px = c.x + (c.w - p.width()) / 2.0;
        checker(cr, px, c.y, p.width(), p.height());
        cairo_set_source_surface(cr, p.surface(), px, c.y);
        cairo_paint(cr);
        text(cr, c.label, c.x + c.w / 2.0, c.y + p.height() + kLabelH / 2.0, kLabelSize,
             hex(0xffffff), {}, 0, false);
    }
    return sheet;
}

std::string sheetName(const std::string& folder) {
    // "Pig/HitFly" becomes "Pig-HitFly.png", so all sheets sit side by side in one directory.
    if (folder.empty()) return "root.png";
    std::string name = folder;
    std::replace(name.begin(), name.end(), '/', '-');
    return name + ".png";
}

// Draws and writes one folder's sheet; returns an error text or "".
std::string writeSheet(const std::filesystem::path& dir, const std::string& folder,
                       std::vector<Cell>& cells) {
    std::sort(cells.begin(), cells.end(),
              [](const Cell& a, const Cell& b) { return naturalLess(a.label, b.label); });
    const std::vector<uint8_t> bytes = drawSheet(folder, cells).png();
    std::ofstream out(dir / sheetName(folder), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // The stream's state covers a failed open as well as a failed write.
    return out ? std::string() : "cannot write " + (dir / sheetName(folder)).string();
}

}  // namespace

int writeContactSheets(const std::filesystem::path& dir, std::vector<const Output*> pictures,
                       unsigned threads) {
    std::map<std::string, std::vector<Cell>> folders;
    for (const Output* o : pictures) {
        std::string label = baseName(o->path);
        // Marks pictures whose output has its write flag off.
        if (!o->write) label += " (frame)";
        folders[o->folder].push_back(Cell{o, label});
    }
    std::filesystem::create_directories(dir);
    // The pointers refer to map entries, which stay put as long as the map is not changed; nothing
    // is added after this point.
    std::vector<std::pair<const std::string*, std::vector<Cell>*>> work;
    for (auto& [folder, cells] : folders)
        work.emplace_back(&folder, &cells);
    // One slot per folder, sized in advance, lets workers report without a lock.
    std::vector<std::string> errors(work.size());
    std::atomic<size_t> next{0};
    auto worker = [&] {
        // fetch_add hands each index to exactly one worker, so no two threads touch the same
        // cells.
        for (size_t i; (i = next.fetch_add(1)) < work.size();)
            errors[i] = writeSheet(dir, *work[i].first, *work[i].second);
    };
    std::vector<std::thread> pool;
    // Zero threads still gives one worker.
    for (unsigned t = 0; t < std::max(1u, threads); ++t)
        pool.emplace_back(worker);
    for (auto& t : pool)
        t.join();
    // Read only after the joins. The first error in folder order is thrown, by which time the
    // other sheets have been attempted too.
    for (const std::string& e : errors)
        if (!e.empty()) throw std::runtime_error(e);
    return static_cast<int>(folders.size());
}

}  // namespace assetgen
