#pragma once
// Pictures of the running scene as the player sees it: drawn off-screen by the software
// renderer at the frame size (the design area fitted show-all) and saved as PNG. Only
// names ending in .png are taken (in any case), so a picture never carries PNG data
// under another format's name; options and scripts check names up front with
// isPngFileName().

#include <string>

namespace frontend {

bool isPngFileName(const std::string& path);

bool saveScreenshot(const std::string& path, std::string* error);

}  // namespace frontend
