#include "engine/Image.h"

#include <SDL.h>
#include <SDL_image.h>

namespace engine {
namespace {

// ARGB8888: one 32-bit word per pixel, alpha in the top byte. The software renderer's
// own format, so copies need no conversion.
constexpr Uint32 kFormat = SDL_PIXELFORMAT_ARGB8888;

// Pixel loops run over every pixel of every picture loaded: coverage instrumentation (the
// fuzz build's) would add a call per pixel there and finds nothing in them.
#if defined(__clang__)
#define HOOF_NO_COVERAGE __attribute__((no_sanitize("coverage")))
#else
#define HOOF_NO_COVERAGE
#endif

HOOF_NO_COVERAGE Uint32* row(SDL_Surface* surface, int y) {
    return reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch);
}

}  // namespace

Image::Image(SDL_Surface* surface)
    : m_surface(surface), m_width(surface->w), m_height(surface->h) {}

Image::~Image() {
    SDL_FreeSurface(m_surface);
}

std::unique_ptr<Image> Image::loadFromFile(const std::string& path, std::string* error) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) {
        if (error) *error = IMG_GetError();
        return nullptr;
    }
    auto image = adoptSurface(loaded);
    // The file was read but its conversion failed, so the message comes from SDL.
    if (!image && error) *error = SDL_GetError();
    return image;
}

std::unique_ptr<Image> Image::create(int width, int height, Color4B fill) {
    if (width <= 0 || height <= 0) return nullptr;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, kFormat);
    if (!surface) return nullptr;
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, fill.r, fill.g, fill.b, fill.a));
    return std::unique_ptr<Image>(new Image(surface));
}

std::unique_ptr<Image> Image::adoptSurface(SDL_Surface* surface) {
    if (!surface) return nullptr;
    if (surface->format->format != kFormat) {
        SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, kFormat, 0);
        // Takes ownership of the argument: it is freed here even if the conversion failed, and
        // callers must not use it afterwards.
        SDL_FreeSurface(surface);
        if (!converted) return nullptr;
        surface = converted;
    }
    return std::unique_ptr<Image>(new Image(surface));
}

Color4B Image::getPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return {0, 0, 0, 0};
    Uint32 p = row(m_surface, y)[x];
    // The casts keep the low byte: 0x80FF4020 gives r 0xFF, g 0x40, b 0x20, a 0x80.
    return {Uint8(p >> 16), Uint8(p >> 8), Uint8(p), Uint8(p >> 24)};
}

void Image::setPixel(int x, int y, Color4B c) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    row(m_surface, y)[x] = Uint32(c.a) << 24 | Uint32(c.r) << 16 | Uint32(c.g) << 8 | c.b;
    if (c.a != 255) m_alpha = Alpha::Some;
}

bool Image::hasAlpha() const {
    if (m_alpha == Alpha::Unknown) m_alpha = scanAlpha() ? Alpha::Some : Alpha::None;
    return m_alpha == Alpha::Some;
}

HOOF_NO_COVERAGE bool Image::scanAlpha() const {
    // A row at a time, without a branch per pixel: its alpha bytes all 0xff or not.
    for (int y = 0; y < m_height; ++y) {
        const Uint32* pixels = row(m_surface, y);
        Uint32 all = 0xffffffffu;
        for (int x = 0; x < m_width; ++x)
            all &= pixels[x];
        if ((all >> 24) != 0xff) return true;
    }
    return false;
}

bool Image::savePng(const std::string& path, std::string* error) const {
    if (IMG_SavePNG(m_surface, path.c_str()) != 0) {
        if (error) *error = IMG_GetError();
        return false;
    }
    return true;
}

}  // namespace engine
