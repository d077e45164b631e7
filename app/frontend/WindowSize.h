#pragma once
// The desktop window's size between runs: "WIDTH HEIGHT" in pixels, one line in the file
// "window-size" of the data directory. Written when the game ends (the windowed size,
// never the fullscreen one), read when the next window opens unless --frame-size or
// --window-scale asks for a size. A missing or damaged file leaves the size asked for.

namespace frontend {

// Smallest and largest sizes kept, in pixels.
constexpr int kMinWindowWidth = 120;
constexpr int kMinWindowHeight = 160;
constexpr int kMaxWindowSide = 16384;

// Sets *w and *h from the file and returns true when it holds a usable size.
bool readWindowSize(int* w, int* h);
// Keeps the size; sizes out of range are not kept. False when the file cannot be written.
bool writeWindowSize(int w, int h);

}  // namespace frontend
