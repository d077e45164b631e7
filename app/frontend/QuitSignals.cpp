#include "frontend/QuitSignals.h"

#include <csignal>

namespace frontend {
namespace {

volatile std::sig_atomic_t g_pending = 0;
int g_seen = 0;

extern "C" void noteQuitSignal(int signal) {
    g_pending = signal;
}

}  // namespace

void installQuitSignals() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    struct sigaction action = {};
    action.sa_handler = noteQuitSignal;
    sigemptyset(&action.sa_mask);
    // The first signal is ours to handle; the handler then falls back to the default,
    // so a second one ends a game whose quit path does not.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

int takeQuitSignal() {
    int signal = g_pending;
    if (signal == 0) return 0;
    g_pending = 0;
    g_seen = signal;
    return signal;
}

bool quitSignalPending() {
    return g_pending != 0;
}

int quitSignalSeen() {
    return g_seen;
}

}  // namespace frontend
