// The web unit tests under node: the environment variables of the test (HOOF_*, SDL_*)
// reach the program's getenv, which otherwise sees only emscripten's defaults.
Module["preRun"] = Module["preRun"] || [];
Module["preRun"].push(function passTheEnvironment() {
  for (const name of Object.keys(process.env)) {
    if (/^(HOOF|SDL)_/.test(name)) ENV[name] = process.env[name];
  }
});
