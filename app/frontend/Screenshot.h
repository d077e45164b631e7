#pragma once
// Pictures of the running scene as the player sees it: drawn off-screen by the software
// renderer at the frame size (the design area fitted show-all) and saved as PNG.

#include <string>

namespace frontend {

bool saveScreenshot(const std::string& path, std::string* error);

}  // namespace frontend
