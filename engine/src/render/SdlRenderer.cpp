/*
 * Draws textured quads and filled rectangles through SDL's 2D renderer, into a window or an
 * off-screen surface, and reads the result back. A frame runs from beginFrame(), which fixes the
 * viewport and scale and empties the clip stack, through clip changes and draws, to endFrame().
 * Content points have y up and pass through the node transform, then the viewport and scale, to
 * pixels with y down. SDL textures are made on first draw and kept in the Texture under this
 * renderer's id, with the modes last set on them and, for large pictures with alpha, a tile map
 * that allows cheaper copies.
 */
#include "engine/SdlRenderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>

#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Texture.h"
#include "render/NativeTextures.h"

namespace engine {
namespace {

// The design (y up) -> output pixel (y down) mapping of one frame, composed with a node's
// transform: sx = a*x + c*y + tx, sy = b*x + d*y + ty for content point (x, y).
struct ScreenTransform {
    float a, b, c, d, tx, ty;
    SDL_FPoint apply(float x, float y) const { return {a * x + c * y + tx, b * x + d * y + ty}; }
};

// The y row is negated and measured from the viewport's bottom edge, which turns y up into y down.
// With viewport (150, 0, 1620, 1080), scale 1.6875 and an identity transform, content (0, 0) lands
// on pixel (150, 1080) and (0, 640) on (150, 0).
ScreenTransform toScreen(const AffineTransform& m, const Rect& viewport, float scale) {
    const float baseY = viewport.origin.y + viewport.size.height;
    return {scale * m.a,
            -scale * m.b,
            scale * m.c,
            -scale * m.d,
            viewport.origin.x + scale * m.tx,
            baseY - scale * m.ty};
}

// Rounds the edges, not the width and height, so rectangles sharing an edge still meet: 0.4 to
// 10.6 becomes 0 to 11, and a neighbour starting at 10.6 starts at 11. Edges in reverse order give
// a zero size, which callers test for.
SDL_Rect roundedRect(float x0, float y0, float x1, float y1) {
    int left = int(std::lround(x0));
    int top = int(std::lround(y0));
    int right = int(std::lround(x1));
    int bottom = int(std::lround(y1));
    return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

// Pictures with alpha at least this large (texture pixels) get a tile map.
constexpr int kTileSize = 32;
// A 128x128 picture qualifies; one of 127x128 (16256 pixels) does not and is drawn without tiles.
constexpr int kTiledMinArea = 128 * 128;

// Classifies each kTileSize square of the picture: no pixel visible, every pixel opaque,
// or mixed.
void mapTiles(const Image& image, Texture::NativeCopy& copy) {
    // Rounds up so a partial tile at the right or bottom edge is counted: 130 pixels give (130 +
    // 31) / 32 = 5 columns, the last one 2 pixels wide.
    const int columns = (image.getWidth() + kTileSize - 1) / kTileSize;
    const int rows = (image.getHeight() + kTileSize - 1) / kTileSize;
    copy.tileSize = kTileSize;
    copy.tileColumns = columns;
    copy.tiles.assign(std::size_t(columns) * std::size_t(rows), Texture::kTileEmpty);
    std::vector<std::uint8_t> seen(copy.tiles.size(), 0);  // bit 1: a clear pixel, 2: opaque
    SDL_Surface* surface = image.getSurface();
    for (int y = 0; y < image.getHeight(); ++y) {
        // Rows are found through the pitch, since SDL may pad them beyond width * 4 bytes.
        const auto* pixels = reinterpret_cast<const Uint32*>(
            static_cast<const Uint8*>(surface->pixels) + std::ptrdiff_t(y) * surface->pitch);
        std::uint8_t* rowSeen = &seen[std::size_t(y / kTileSize) * std::size_t(columns)];
        for (int x = 0; x < image.getWidth(); ++x) {
            // Takes alpha from the top byte, so the surface must hold 32-bit pixels laid out like
            // ARGB8888.
            Uint32 a = pixels[x] >> 24;
            std::uint8_t& tile = rowSeen[x / kTileSize];
            // The bits accumulate over the tile, so one clear and one opaque pixel give 1 | 2 = 3,
            // the same as a single half-transparent pixel, and the tile counts as mixed.
            tile |= a == 0xff ? 2 : (a == 0 ? 1 : 3);
        }
    }
    for (std::size_t i = 0; i < seen.size(); ++i) {
        // 1: all clear; 2: all opaque; anything else has partly visible pixels.
        copy.tiles[i] = seen[i] == 1   ? Texture::kTileEmpty
                        : seen[i] == 2 ? Texture::kTileOpaque
                                       : Texture::kTileMixed;
    }
}

// copy.blendMode mirrors the state of the SDL texture, and the early return relies on that. A
// blend change made elsewhere must update the field too, as nativeFor() does.
void setBlendMode(Texture::NativeCopy& copy, int blendMode) {
    if (blendMode == copy.blendMode) return;
    SDL_SetTextureBlendMode(static_cast<SDL_Texture*>(copy.handle), SDL_BlendMode(blendMode));
    copy.blendMode = blendMode;
}

// An upright copy of src to dst (whole pixels) tile row by tile row: runs of fully clear
// tiles are skipped, runs of opaque tiles copied without blending (at full alpha), the
// rest blended. Each run's edges are mapped with the same formula, so runs meet without
// gaps or overlaps; at scale 1 the pixels are those of one blended copy.
void copyByTiles(SDL_Renderer* renderer, Texture::NativeCopy& copy, const SDL_Rect& src,
                 const SDL_Rect& dst, int flip, std::uint8_t alpha, SdlRenderer::Stats& stats) {
    const int size = copy.tileSize;
    // Pixels of destination per pixel of source. The caller has already rejected an empty src, so
    // neither division is by zero.
    const double sx = double(dst.w) / src.w, sy = double(dst.h) / src.h;
    const bool flipX = (flip & SDL_FLIP_HORIZONTAL) != 0, flipY = (flip & SDL_FLIP_VERTICAL) != 0;
    // u and v count from the corner of src, not of the picture. Flipping mirrors the edge within
    // the whole destination: with src.w 100 at scale 1, edge 32 lands at 68.
    auto edgeX = [&](int u) { return dst.x + int(std::lround((flipX ? src.w - u : u) * sx)); };
    auto edgeY = [&](int v) { return dst.y + int(std::lround((flipY ? src.h - v : v) * sy)); };
    auto kindAt = [&](int column, int row) {
        std::uint8_t kind = copy.tiles[std::size_t(row) * std::size_t(copy.tileColumns) + column];
        // Below full alpha even an opaque tile has to blend, or the fade would be lost. Reporting
        // it as mixed also lets it join a run with its mixed neighbours.
        return kind == Texture::kTileOpaque && alpha < 255 ? Texture::kTileMixed : kind;
    };
    // The last pixel inside src decides the last tile, so a source ending exactly on a tile border
    // does not touch the next one: x 0, width 64 gives 63 / 32 = 1.
    const int lastColumn = (src.x + src.w - 1) / size, lastRow = (src.y + src.h - 1) / size;
    for (int row = src.y / size; row <= lastRow; ++row) {
        const int v0 = std::max(src.y, row * size) - src.y;
        const int v1 = std::min(src.y + src.h, (row + 1) * size) - src.y;
        for (int column = src.x / size; column <= lastColumn;) {
            const std::uint8_t kind = kindAt(column, row);
            int end = column + 1;
            while (end <= lastColumn && kindAt(end, row) == kind)
                ++end;
            if (kind != Texture::kTileEmpty) {
                // Trims the run to src. For src.x 20 and width 40, column 0 covers u 0 to 12 and
                // column 1 covers u 12 to 40.
                const int u0 = std::max(src.x, column * size) - src.x;
                const int u1 = std::min(src.x + src.w, end * size) - src.x;
                const int xa = edgeX(u0), xb = edgeX(u1), ya = edgeY(v0), yb = edgeY(v1);
                const SDL_Rect part{src.x + u0, src.y + v0, u1 - u0, v1 - v0};
                // A flip swaps the two mapped edges, so the smaller one becomes the left or top.
                const SDL_Rect to{std::min(xa, xb), std::min(ya, yb), std::abs(xb - xa),
                                  std::abs(yb - ya)};
                // When shrinking, a narrow run can round to nothing; its neighbours' edges meet at
                // that same pixel.
                if (to.w > 0 && to.h > 0) {
                    setBlendMode(copy, kind == Texture::kTileOpaque ? SDL_BLENDMODE_NONE
                                                                    : SDL_BLENDMODE_BLEND);
                    SDL_RenderCopyEx(renderer, static_cast<SDL_Texture*>(copy.handle), &part, &to,
                                     0, nullptr, SDL_RendererFlip(flip));
                    ++stats.copies;
                }
            }
            column = end;
        }
    }
}

// Rectangles that do not overlap give a zero size, not a negative one: 0 to 10 with 20 to 30
// yields x 20, width 0.
Rect intersect(const Rect& r, const Rect& s) {
    float x0 = std::max(r.getMinX(), s.getMinX());
    float y0 = std::max(r.getMinY(), s.getMinY());
    float x1 = std::min(r.getMaxX(), s.getMaxX());
    float y1 = std::min(r.getMaxY(), s.getMaxY());
    return Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
}

bool isWhite(Color3B c) {
    return c.r == 255 && c.g == 255 && c.b == 255;
}

}  // namespace

// Takes ownership of both pointers; target is null for a window renderer. No design size is set
// yet, so the viewport starts as the whole output at scale 1.
SdlRenderer::SdlRenderer(SDL_Renderer* renderer, SDL_Surface* target)
    : m_renderer(renderer), m_target(target), m_id(render::registerRenderer()) {
    m_viewport = getViewport();
    m_scale = getScale();
}

SdlRenderer::~SdlRenderer() {
    render::unregisterRenderer(m_id);
    // Frees every native texture this renderer made; textures see the id is gone.
    SDL_DestroyRenderer(m_renderer);
    // Freed after the renderer, which draws into this surface.
    if (m_target) SDL_FreeSurface(m_target);
}

// Returns null and fills error, if given, when the size is not positive or SDL fails. Until the
// SdlRenderer exists nothing else owns the surface, so the failure path frees it here.
std::unique_ptr<SdlRenderer> SdlRenderer::createOffscreen(int width, int height,
                                                          std::string* error) {
    if (width <= 0 || height <= 0) {
        if (error) *error = "off-screen size must be positive";
        return nullptr;
    }
    SDL_Surface* target =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!target) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
    if (!renderer) {
        if (error) *error = SDL_GetError();
        SDL_FreeSurface(target);
        return nullptr;
    }
    return std::unique_ptr<SdlRenderer>(new SdlRenderer(renderer, target));
}

std::unique_ptr<SdlRenderer> SdlRenderer::createForWindow(SDL_Window* window, std::string* error) {
    if (!window) {
        if (error) *error = "no window";
        return nullptr;
    }
    // No vsync: the front end paces the frames itself.
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    // Falls back to software rendering when no accelerated renderer can be made, so error reports
    // the second attempt. The window stays the caller's; the destructor does not destroy it.
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    return std::unique_ptr<SdlRenderer>(new SdlRenderer(renderer, nullptr));
}

// ---- sizes ----------------------------------------------------------------------------

void SdlRenderer::setDesignSize(const Size& size) {
    // Takes effect for drawing at the next beginFrame(), because draws use the stored m_viewport
    // and m_scale. A size with a side of zero or less switches back to the output size.
    m_designSize = size;
    m_designSet = size.width > 0 && size.height > 0;
}

Size SdlRenderer::getDesignSize() const {
    return m_designSet ? m_designSize : getOutputSize();
}

Size SdlRenderer::getOutputSize() const {
    int w = 0, h = 0;
    // A failed query gives an empty size, which the viewport and scale calculations accept without
    // dividing by it.
    if (SDL_GetRendererOutputSize(m_renderer, &w, &h) != 0) return {};
    return Size(float(w), float(h));
}

// Fits the design inside the output at one scale and centres it. Design 960x640 in 1920x1080 gives
// min(2, 1.6875) = 1.6875, so the viewport is 1620x1080 at x 150, with bars of 150 pixels left and
// right.
Rect SdlRenderer::showAllViewport(const Size& design, const Size& output) {
    if (design.width <= 0 || design.height <= 0 || output.width <= 0 || output.height <= 0)
        return Rect(0, 0, output.width, output.height);
    float scale = std::min(output.width / design.width, output.height / design.height);
    float w = design.width * scale;
    float h = design.height * scale;
    return Rect((output.width - w) / 2, (output.height - h) / 2, w, h);
}

Rect SdlRenderer::getViewport() const {
    return showAllViewport(getDesignSize(), getOutputSize());
}

float SdlRenderer::getScale() const {
    Size design = getDesignSize();
    if (design.width <= 0) return 1;
    // The width ratio is enough, as showAllViewport() scales both axes alike: 1620 / 960 = 1.6875.
    return getViewport().size.width / design.width;
}

// ---- frame ----------------------------------------------------------------------------

void SdlRenderer::beginFrame() {
    // Measured again per frame, so a resized window or a new design size is picked up here and
    // then stays fixed until the next frame.
    m_viewport = getViewport();
    m_scale = getScale();
    m_stats = {};
    // Drops clips a previous frame left unpopped. The black clear that follows covers the
    // letterbox bars too, and applyClip() then limits drawing to the viewport.
    m_clips.clear();
    SDL_RenderSetClipRect(m_renderer, nullptr);
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
    SDL_RenderClear(m_renderer);
    applyClip();
}

// An off-screen renderer has nothing to present; the flush carries out queued commands so the
// surface holds the finished picture.
void SdlRenderer::endFrame() {
    if (m_target)
        SDL_RenderFlush(m_renderer);
    else
        SDL_RenderPresent(m_renderer);
}

// Fills the whole output, letterbox bars included, whatever clip is pushed, then puts that clip
// back.
void SdlRenderer::clear(Color4B color) {
    SDL_RenderSetClipRect(m_renderer, nullptr);
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(m_renderer, color.r, color.g, color.b, color.a);
    SDL_RenderClear(m_renderer);
    applyClip();
}

// ---- clipping -------------------------------------------------------------------------

void SdlRenderer::pushClip(const Rect& sceneRect) {
    // The rectangle is in design units with y up, so its maximum y becomes the top pixel edge.
    // With a 200x200 viewport at the origin and scale 2, (10, 20, 30, 40) becomes left 20, top 200
    // - 2 * 60 = 80, size 60x80.
    const float baseY = m_viewport.origin.y + m_viewport.size.height;
    Rect pixels(m_viewport.origin.x + m_scale * sceneRect.getMinX(),
                baseY - m_scale * sceneRect.getMaxY(), m_scale * sceneRect.size.width,
                m_scale * sceneRect.size.height);
    // Intersecting with the enclosing clip means a nested clip can shrink the visible area but not
    // widen it. Each push needs its own popClip() to restore the outer one.
    Rect outer = m_clips.empty() ? m_viewport : m_clips.back();
    m_clips.push_back(intersect(pixels, outer));
    applyClip();
}

void SdlRenderer::popClip() {
    // With an empty stack this does nothing but set the viewport clip again.
    if (!m_clips.empty()) m_clips.pop_back();
    applyClip();
}

void SdlRenderer::applyClip() {
    // Nothing draws into the letterbox bars.
    const Rect& clip = m_clips.empty() ? m_viewport : m_clips.back();
    SDL_Rect rect = roundedRect(clip.getMinX(), clip.getMinY(), clip.getMaxX(), clip.getMaxY());
    // SDL takes an empty rectangle as "no clipping"; drawQuad and fillRect skip instead.
    if (rect.w > 0 && rect.h > 0) SDL_RenderSetClipRect(m_renderer, &rect);
}

// ---- drawing --------------------------------------------------------------------------

void* SdlRenderer::nativeFor(Texture& texture, std::uint8_t alpha, Color3B color,
                             bool blendAnyway) {
    // Finds or makes this renderer's SDL texture, then brings its blend, alpha and colour state in
    // line with the draw. Returns null when there is no image or SDL cannot make the texture, and
    // callers then skip the draw.
    Texture::NativeCopy* copy = texture.findNative(m_id);
    if (!copy) {
        const Image* image = texture.getImage();
        if (!image) return nullptr;
        SDL_Texture* made = SDL_CreateTextureFromSurface(m_renderer, image->getSurface());
        if (!made) {
            log("SdlRenderer: cannot make a texture of \"%s\": %s", texture.getName().c_str(),
                SDL_GetError());
            return nullptr;
        }
        copy = &texture.addNative(m_id, made);
        // SDL takes a new texture's blend mode from the surface, so it is set explicitly to make
        // the recorded mode true from the start.
        SDL_SetTextureBlendMode(made, SDL_BLENDMODE_NONE);
        copy->blendMode = SDL_BLENDMODE_NONE;
        if (texture.hasAlpha() && image->getWidth() * image->getHeight() >= kTiledMinArea)
            mapTiles(*image, *copy);
    }
    auto* handle = static_cast<SDL_Texture*>(copy->handle);
    // Opaque pictures drawn fully opaque are plain copies, many times cheaper than blending.
    int blend = (texture.hasAlpha() || alpha < 255 || blendAnyway) ? SDL_BLENDMODE_BLEND
                                                                   : SDL_BLENDMODE_NONE;
    // The state lives on the shared SDL texture and survives between draws, so it is compared with
    // the record and changed when it differs. copyByTiles() may have left either blend mode
    // behind.
    if (blend != copy->blendMode) {
        SDL_SetTextureBlendMode(handle, SDL_BlendMode(blend));
        copy->blendMode = blend;
    }
    if (alpha != copy->alpha) {
        SDL_SetTextureAlphaMod(handle, alpha);
        copy->alpha = alpha;
    }
    if (!(color == copy->color)) {
        SDL_SetTextureColorMod(handle, color.r, color.g, color.b);
        copy->color = color;
    }
    return handle;
}

void SdlRenderer::drawQuad(Texture& texture, const TextureQuad& quad,
                           const AffineTransform& nodeToWorld) {
    if (quad.opacity == 0 || quad.dest.size.width <= 0 || quad.dest.size.height <= 0) return;
    if (quad.source.size.width <= 0 || quad.source.size.height <= 0) return;
    const Rect& clip = m_clips.empty() ? m_viewport : m_clips.back();
    // A clip this thin shows nothing, and SDL would treat an empty one as no clip at all, so the
    // draw must stop here.
    if (clip.size.width < 0.5f || clip.size.height < 0.5f) {
        ++m_stats.culled;
        return;
    }

    const ScreenTransform st = toScreen(nodeToWorld, m_viewport, m_scale);
    // Screen directions of the picture's axes: u (right) along content +x, v (down) along
    // content -y.
    const float ux = st.a, uy = st.b, vx = -st.c, vy = -st.d;
    const float uLen = std::hypot(ux, uy), vLen = std::hypot(vx, vy);
    // A transform that flattens either axis to zero leaves no area to draw.
    if (uLen == 0 || vLen == 0) return;
    // With y down, an unmirrored picture has u = (1, 0) and v = (0, 1), giving a cross product of
    // 1; a mirror on one axis makes it negative.
    const float cross = ux * vy - uy * vx;
    const bool mirrored = cross < 0;
    // The dot product relative to both lengths is the cosine of the angle between the axes, so
    // this accepts about 0.006 degrees of deviation. Such a quad is a rotated rectangle that SDL
    // can copy directly; the rest need triangles.
    const bool orthogonal = std::fabs(ux * vx + uy * vy) <= 1e-4f * uLen * vLen;

    const Rect& d = quad.dest;
    const SDL_FPoint centre = st.apply(d.getMidX(), d.getMidY());
    // The axis lengths already include the viewport scale, so w and h are the quad's unrotated
    // size in output pixels.
    const float w = uLen * d.size.width;
    const float h = vLen * d.size.height;

    // Cull against the clip with the bounds of the quad's corners.
    const SDL_FPoint corners[4] = {
        st.apply(d.getMinX(), d.getMinY()), st.apply(d.getMaxX(), d.getMinY()),
        st.apply(d.getMaxX(), d.getMaxY()), st.apply(d.getMinX(), d.getMaxY())};
    float minX = corners[0].x, maxX = minX, minY = corners[0].y, maxY = minY;
    for (const SDL_FPoint& p : corners) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // Compares bounds only, so a rotated quad whose corner box overlaps the clip is still
    // submitted and SDL clips it.
    if (maxX < clip.getMinX() || minX > clip.getMaxX() || maxY < clip.getMinY() ||
        minY > clip.getMaxY()) {
        ++m_stats.culled;
        return;
    }
    // SDL's copy takes a flip and a rotation, not a matrix, so a mirrored transform becomes a
    // horizontal flip plus the angle of the reversed u axis. For an x scale of -1, u is (-1, 0)
    // and the angle is 0, leaving just the flip. For a y scale of -1 the angle is 180, which the
    // half-turn step below turns into a vertical flip.
    const float angle = mirrored ? std::atan2(-uy, -ux) : std::atan2(uy, ux);

    const Rect& s = quad.source;
    const bool flipX = quad.flipX != mirrored;
    const bool flipY = quad.flipY;

    if (orthogonal) {
        auto* handle = static_cast<SDL_Texture*>(
            nativeFor(texture, quad.opacity, isWhite(quad.color) ? Color3B::white() : quad.color));
        if (!handle) return;
        // The stored rectangle: a rotated source lies turned 90 degrees clockwise.
        const float sw = quad.rotated ? s.size.height : s.size.width;
        const float sh = quad.rotated ? s.size.width : s.size.height;
        // Source sizes are upright, so a rotated 30x50 picture is read as a stored 50x30 block. A
        // source that rounds to no pixels is skipped.
        SDL_Rect src = roundedRect(s.origin.x, s.origin.y, s.origin.x + sw, s.origin.y + sh);
        if (src.w <= 0 || src.h <= 0) return;
        double degrees = double(radiansToDegrees(angle));
        int flip = SDL_FLIP_NONE;
        SDL_FRect dst;
        if (!quad.rotated) {
            if (flipX) flip |= SDL_FLIP_HORIZONTAL;
            if (flipY) flip |= SDL_FLIP_VERTICAL;
            // Placed around the quad's centre, because SDL rotates about the middle of dst when no
            // centre is given.
            dst = {centre.x - w / 2, centre.y - h / 2, w, h};
        } else {
            // Upright = stored turned back 90 degrees; a mirror across one upright axis is
            // a mirror across the other stored axis.
            if (flipY) flip |= SDL_FLIP_HORIZONTAL;
            if (flipX) flip |= SDL_FLIP_VERTICAL;
            degrees -= 90;
            // The sides are swapped because SDL turns the rectangle after placing it: for w 30 and
            // h 50, a 50x30 dst turned by -90 degrees covers 30x50 around the same centre. SDL's
            // positive angles are clockwise, hence the minus.
            dst = {centre.x - h / 2, centre.y - w / 2, h, w};
        }
        // Brings the angle into -180 to 180 so the two tests below see one form of each turn: -270
        // becomes 90, and 360 becomes 0.
        degrees = std::remainder(degrees, 360.0);
        if (std::fabs(std::fabs(degrees) - 180) < 1e-3) {
            // A half turn is both mirrors: exact, where SDL's rotation is a pixel off.
            degrees = 0;
            flip ^= SDL_FLIP_HORIZONTAL | SDL_FLIP_VERTICAL;
        }
        if (std::fabs(degrees) < 1e-3) {
            // Axis-aligned: snap the edges to whole pixels, so neighbouring quads (the
            // parts of a scale-9 picture) meet without seams.
            degrees = 0;
            SDL_Rect snapped = roundedRect(dst.x, dst.y, dst.x + dst.w, dst.y + dst.h);
            dst = {float(snapped.x), float(snapped.y), float(snapped.w), float(snapped.h)};
            if (snapped.w <= 0 || snapped.h <= 0) return;
            // nativeFor() returned just the handle, so the record is looked up again for its tile
            // map.
            Texture::NativeCopy* copy = texture.findNative(m_id);
            // Tiles index the stored picture upright, so rotated sources take the single copy. So
            // does a source reaching outside the map, which would read past the tile array: a
            // 130x130 picture has 5x5 tiles, and a bottom edge at 161 would need (161 + 31) / 32 =
            // 6 rows, 30 tiles against 25.
            if (copy && !copy->tiles.empty() && !quad.rotated && src.x >= 0 && src.y >= 0 &&
                src.x + src.w <= copy->tileColumns * copy->tileSize &&
                std::size_t(src.y + src.h + copy->tileSize - 1) / std::size_t(copy->tileSize) *
                        std::size_t(copy->tileColumns) <=
                    copy->tiles.size()) {
                copyByTiles(m_renderer, *copy, src, snapped, flip, quad.opacity, m_stats);
                return;
            }
        }
        SDL_RenderCopyExF(m_renderer, handle, &src, &dst, degrees, nullptr, SDL_RendererFlip(flip));
        ++m_stats.copies;
        return;
    }

    // Skewed: two triangles. Modulation goes in the vertex colours.
    auto* handle =
        static_cast<SDL_Texture*>(nativeFor(texture, 255, Color3B::white(), quad.opacity < 255));
    // The texture was set to full alpha and white because its modulation would multiply with the
    // vertex colours. That hides a fade from nativeFor(), so the opacity test was passed in
    // separately to turn blending on.
    if (!handle) return;
    const float texW = float(texture.getPixelsWide()), texH = float(texture.getPixelsHigh());
    const SDL_Color colour{quad.color.r, quad.color.g, quad.color.b, quad.opacity};
    // Corners in content space: top left, top right, bottom right, bottom left.
    const float xs[4] = {d.getMinX(), d.getMaxX(), d.getMaxX(), d.getMinX()};
    const float ys[4] = {d.getMaxY(), d.getMaxY(), d.getMinY(), d.getMinY()};
    // The same corners in upright picture coordinates (0..1), flips applied.
    const float us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
    SDL_Vertex vertices[4];
    for (int i = 0; i < 4; ++i) {
        float u = flipX ? 1 - us[i] : us[i];
        float v = flipY ? 1 - vs[i] : vs[i];
        float px, py;
        if (!quad.rotated) {
            px = s.origin.x + u * s.size.width;
            py = s.origin.y + v * s.size.height;
        } else {
            // Undoes the clockwise storage: the upright top left (0, 0) sits at the stored block's
            // top right. For an upright 30x50 source at the origin that is (50, 0), and the
            // upright top right is (50, 30).
            px = s.origin.x + (1 - v) * s.size.height;
            py = s.origin.y + u * s.size.width;
        }
        vertices[i].position = st.apply(xs[i], ys[i]);
        vertices[i].color = colour;
        vertices[i].tex_coord = {px / texW, py / texH};
    }
    // The two triangles share the diagonal from corner 0 to corner 2.
    const int indices[6] = {0, 1, 2, 2, 3, 0};
    SDL_RenderGeometry(m_renderer, handle, vertices, 4, indices, 6);
    ++m_stats.geometry;
}

void SdlRenderer::fillRect(const Rect& rect, const AffineTransform& nodeToWorld, Color4B color) {
    if (color.a == 0 || rect.size.width <= 0 || rect.size.height <= 0) return;
    const Rect& clip = m_clips.empty() ? m_viewport : m_clips.back();
    if (clip.size.width < 0.5f || clip.size.height < 0.5f) return;
    const ScreenTransform st = toScreen(nodeToWorld, m_viewport, m_scale);
    // Set before either path below: SDL uses the renderer's draw blend mode for untextured
    // geometry as well as for SDL_RenderFillRect.
    SDL_SetRenderDrawBlendMode(m_renderer,
                               color.a < 255 ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(m_renderer, color.r, color.g, color.b, color.a);
    const SDL_FPoint corners[4] = {
        st.apply(rect.getMinX(), rect.getMaxY()), st.apply(rect.getMaxX(), rect.getMaxY()),
        st.apply(rect.getMaxX(), rect.getMinY()), st.apply(rect.getMinX(), rect.getMinY())};
    // Without rotation or skew the edges are snapped to whole pixels, so adjoining fills meet.
    // Taking the minimum and maximum of opposite corners keeps the order right under a negative
    // scale. Other transforms are drawn as two triangles.
    if (st.b == 0 && st.c == 0) {
        float x0 = std::min(corners[0].x, corners[2].x), x1 = std::max(corners[0].x, corners[2].x);
        float y0 = std::min(corners[0].y, corners[2].y), y1 = std::max(corners[0].y, corners[2].y);
        SDL_Rect r = roundedRect(x0, y0, x1, y1);
        if (r.w > 0 && r.h > 0) SDL_RenderFillRect(m_renderer, &r);
    } else {
        const SDL_Color colour{color.r, color.g, color.b, color.a};
        SDL_Vertex vertices[4];
        for (int i = 0; i < 4; ++i)
            vertices[i] = {corners[i], colour, {0, 0}};
        const int indices[6] = {0, 1, 2, 2, 3, 0};
        SDL_RenderGeometry(m_renderer, nullptr, vertices, 4, indices, 6);
    }
    ++m_stats.fills;
}

// ---- reading back ---------------------------------------------------------------------

std::unique_ptr<Image> SdlRenderer::readPixels() {
    // Copies the whole output into a new ARGB8888 surface, or returns null. For a window, call it
    // before endFrame(), as SDL treats the back buffer as invalid once it has been presented.
    Size size = getOutputSize();
    if (size.width <= 0 || size.height <= 0) return nullptr;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, int(size.width), int(size.height), 32,
                                                          SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return nullptr;
    if (SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, surface->pixels,
                             surface->pitch) != 0) {
        log("SdlRenderer: cannot read the output: %s", SDL_GetError());
        SDL_FreeSurface(surface);
        return nullptr;
    }
    // On success the surface is handed to the Image and must not be freed here; the failure path
    // above frees it.
    return Image::adoptSurface(surface);
}

bool SdlRenderer::savePng(const std::string& path, std::string* error) {
    auto image = readPixels();
    if (!image) {
        if (error) *error = "cannot read the renderer's output";
        return false;
    }
    return image->savePng(path, error);
}

}  // namespace engine
