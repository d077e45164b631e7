/*
 * Answers from JavaScript, at each call, whether the browser can reach a network.
 */
#include "web/port/BrowserNetwork.h"

#include <emscripten.h>

namespace frontend {
namespace {

// clang-format off
EM_JS(int, hoof_browser_online, (), {
    if (typeof navigator === "undefined" || typeof fetch !== "function") return 0;
    return navigator.onLine === false ? 0 : 1;
});
// clang-format on

}  // namespace

// Only an onLine of exactly false means offline; undefined gives 1, so true.
bool browserIsOnline() {
    return hoof_browser_online() != 0;
}

}  // namespace frontend
