// hoofcharge: the game in a desktop window, or headless for tests and automation.

#include <cstdio>

#include "frontend/FrontEnd.h"
#include "frontend/Options.h"

// A bad command line reports to stderr and exits with 2. Help and version print to stdout and exit
// with 0 before the front end starts, help winning when both are given; otherwise runFrontEnd
// decides the status.
int main(int argc, char** argv) {
    std::string error;
    auto options = frontend::parseOptions(argc, argv, &error);
    if (!options) {
        std::fprintf(stderr, "hoofcharge: error: %s\n%s(hoofcharge --help: every option)\n",
                     error.c_str(), frontend::usageText());
        return 2;
    }
    if (options->help) {
        std::fputs(frontend::helpText().c_str(), stdout);
        return 0;
    }
    if (options->version) {
        std::fputs(frontend::versionText().c_str(), stdout);
        return 0;
    }
    return frontend::runFrontEnd(*options);
}
