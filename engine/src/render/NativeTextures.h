#pragma once
// Which SdlRenderers are alive, so a Texture destroys only native copies whose renderer
// still exists (SDL frees the rest with their renderer). Ids are never reused. Internal
// to the render module; main thread only.

#include <cstdint>

namespace engine::render {

std::uint64_t registerRenderer();
void unregisterRenderer(std::uint64_t id);
bool isRendererAlive(std::uint64_t id);

}  // namespace engine::render
