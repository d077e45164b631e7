// Gives every test process the environment it needs, also when a test binary is run by
// hand: where the assets, fixtures, binaries and sources are, and SDL without a display
// or a sound card. Values already set in the environment win.

#include <cstdlib>

namespace {

struct TestEnvironment {
    TestEnvironment() {
        setenv("HOOF_ASSETS", HOOF_TEST_ASSETS_DIR, 0);
        setenv("HOOF_TEST_DATA", HOOF_TEST_DATA_DIR, 0);
        setenv("HOOF_BIN_DIR", HOOF_TEST_BIN_DIR, 0);
        setenv("HOOF_SOURCE_DIR", HOOF_TEST_SOURCE_DIR, 0);
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("SDL_RENDER_DRIVER", "software", 0);
    }
};

const TestEnvironment environment;

}  // namespace
