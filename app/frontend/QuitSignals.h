#pragma once
// SIGTERM and SIGINT to the game: the front end installs handlers at start-up that only
// note the signal; its frame loop then asks the Director to quit without asking, so the
// running screen's own quit path saves what it saves before the game ends. A second
// signal of the same kind ends the process at once (the default action), for a quit path
// that hangs. Owned by the front end; handlers stay until the process ends.

namespace frontend {

// Installs the handlers (once; later calls do nothing).
void installQuitSignals();
// The signal that asked the game to quit (SIGTERM or SIGINT) since the last call, 0 if
// none. Polled once a frame by the loops.
int takeQuitSignal();
// True while a signal waits to be taken (a wait between frames stops early for it).
bool quitSignalPending();
// The last signal taken, 0 if none: the front end exits with 128 + it.
int quitSignalSeen();

}  // namespace frontend
