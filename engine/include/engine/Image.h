#pragma once
// Image: decoded pixels in memory (32-bit, straight alpha), the form in which pictures
// are loaded, kept by textures (so sizes are known and headless runs need no renderer),
// read back from a renderer's output and saved as PNG. A plain movable value with one
// owner (std::unique_ptr); main thread only. Pixel coordinates: origin top left.

#include <memory>
#include <string>

#include "engine/Types.h"

struct SDL_Surface;

namespace engine {

class Image {
public:
    // Decodes a PNG or JPEG file; null (and *error says why) when it cannot.
    static std::unique_ptr<Image> loadFromFile(const std::string& path,
                                               std::string* error = nullptr);
    // A width x height picture filled with one colour; null for a non-positive size.
    static std::unique_ptr<Image> create(int width, int height, Color4B fill);
    // Takes ownership of an SDL surface of any format (converted to the engine's).
    // Null when the surface is null or cannot be converted.
    static std::unique_ptr<Image> adoptSurface(SDL_Surface* surface);

    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }
    // Transparent black outside the picture.
    Color4B getPixel(int x, int y) const;
    void setPixel(int x, int y, Color4B color);
    // True when some pixel is not fully opaque. The pixels are scanned the first time it is
    // asked (a headless run, which never draws, never asks), and setPixel keeps it true.
    bool hasAlpha() const;

    // Writes a PNG file; false (and *error says why) on failure.
    bool savePng(const std::string& path, std::string* error = nullptr) const;

    // The pixels as an SDL surface (ARGB8888), for the renderer backend. Owned by the image.
    SDL_Surface* getSurface() const { return m_surface; }

private:
    explicit Image(SDL_Surface* surface);
    bool scanAlpha() const;

    SDL_Surface* m_surface = nullptr;
    int m_width = 0;
    int m_height = 0;
    enum class Alpha : unsigned char { Unknown, None, Some };
    mutable Alpha m_alpha = Alpha::Unknown;
};

}  // namespace engine
