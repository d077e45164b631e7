#pragma once
// Texture: a picture that sprites, labels and other nodes draw. It keeps the decoded
// image, so its size is known at once and a headless run needs no renderer; the GPU (or
// software) copy for a renderer is made lazily the first time that renderer draws it and
// is kept until the texture or the renderer goes. Reference counted (Ref): the
// TextureCache holds the textures of picture files, nodes retain what they show.
// Sizes are in texture pixels; pictures are authored at 1 pixel = 1 design unit.
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/Types.h"

namespace engine {

class Image;

class Texture : public Ref {
public:
    // The side of the placeholder drawn for a picture that cannot be loaded (pixels).
    static constexpr int kPlaceholderSize = 64;

    // Takes the decoded picture; `name` says where it came from (logs, dumps). Null when
    // the image is null.
    static Texture* createWithImage(std::unique_ptr<Image> image, const std::string& name);
    // A kPlaceholderSize square magenta/black checker standing in for `name`.
    static Texture* createPlaceholder(const std::string& name);
    bool init(std::unique_ptr<Image> image, const std::string& name, bool placeholder);
    Texture();
    ~Texture() override;

    int getPixelsWide() const { return m_width; }
    int getPixelsHigh() const { return m_height; }
    Size getContentSize() const { return Size(float(m_width), float(m_height)); }
    const std::string& getName() const { return m_name; }
    bool isPlaceholder() const { return m_placeholder; }
    // Some pixel is not fully opaque: drawing blends. Opaque pictures are copied.
    bool hasAlpha() const;
    const Image* getImage() const { return m_image.get(); }

    // ---- for renderer backends -------------------------------------------------------
    // The native copy made by renderer `rendererId`, or null. Renderer ids are never
    // reused, so a copy made by a renderer that is gone is never mistaken for another's.
    struct NativeCopy {
        std::uint64_t rendererId = 0;
        void* handle = nullptr;
        // Last modulation set on the handle, so unchanged state is not set again.
        Color3B color = Color3B::white();
        std::uint8_t alpha = 255;
        int blendMode = -1;
        // Coverage of a large picture with alpha, in square tiles of `tileSize` texture
        // pixels, row by row (kTileEmpty / kTileOpaque / kTileMixed); empty for others.
        int tileSize = 0;
        int tileColumns = 0;
        std::vector<std::uint8_t> tiles;
    };
    static constexpr std::uint8_t kTileEmpty = 0;
    static constexpr std::uint8_t kTileOpaque = 1;
    static constexpr std::uint8_t kTileMixed = 2;
    NativeCopy* findNative(std::uint64_t rendererId);
    NativeCopy& addNative(std::uint64_t rendererId, void* handle);
    // Forgets (without destroying) the copy of a renderer that is going away.
    void forgetNative(std::uint64_t rendererId);

private:
    std::unique_ptr<Image> m_image;
    std::string m_name;
    int m_width = 0;
    int m_height = 0;
    bool m_placeholder = false;
    std::vector<NativeCopy> m_natives;
};

}  // namespace engine
