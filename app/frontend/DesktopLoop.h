#pragma once
// The desktop window: an SDL window of frame size x window scale, resizable (the game
// keeps its aspect ratio, black bars fill the rest), the left mouse button as the finger,
// Escape / Backspace / the Android back key as the back key (Backspace deletes instead
// while an edit box has the focus), typed text into the focused edit box, minimising as
// the app's background / foreground. The game keys beside the mouse: Left/Right and A/D
// change lane, Space charges, P pauses; a game controller (SDL's controller API): d-pad
// and left stick change lane, A charges, Start pauses, B is the back key. Screens answer
// the game keys with the operations their touches call. F11 and Alt+Enter toggle
// fullscreen (frontend/Fullscreen.h: the design stays letterboxed, also where no window
// manager grants it); the windowed size is kept in the data directory for the next start. Closing
// the window runs the running screen's quit path without asking (the Director's quit request), as
// SIGTERM and SIGINT do. Real time, clamped, paced at the frame interval.

#include <functional>

#include "frontend/Options.h"

class DesktopJavaSide;
class GameApplication;

namespace frontend {

class ScriptRunner;

// Queues the window's close event, as the window manager does when the player closes it
// (the script's `close`).
void pushWindowClose();

// Runs until the game ends (the window's close ends it through the quit path); returns
// the exit status. `launch` starts the game once the window exists (false: the launch
// failed).
int runDesktop(const Options& options, GameApplication& application,
               const std::function<bool()>& launch, ScriptRunner* script,
               DesktopJavaSide* javaSide);

}  // namespace frontend
