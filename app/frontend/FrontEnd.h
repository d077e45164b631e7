#pragma once
// The front end of `hoofcharge`: sets up the engine's services from the options, makes
// the game's application object and drives the Director, either in a desktop window
// (real time, mouse as finger, Escape/Backspace as back key, minimise pauses) or headless
// (exactly 1/60 s a frame, no window, recorded sound). Both play an automation script
// when one is given and write --screenshot / --dump at the end of a --frames run.

#include "frontend/Options.h"

namespace frontend {

// Runs the game; returns the process exit status (0 on a normal end, 1 on a failure of
// the run, 2 on bad options, settings or script, 3 when another game runs on the same
// data directory).
int runFrontEnd(const Options& options);

}  // namespace frontend
