#pragma once
// The network check of the web build: a page opens no TCP connection of its own, so the
// browser's online state (navigator.onLine) stands in for the desktop's probe of the game
// server. Under node, which has no fetch for the game's requests, the network is down.

namespace frontend {

bool browserIsOnline();

}  // namespace frontend
