# Toolchain of the `web` preset: Debian's emscripten, with the libraries scripts/setup-web
# built for it. Their prefix (one per toolchain version) is read from the cache file the
# setup writes; -DHOOF_WEB_PREFIX=DIR gives another.
set(HOOF_WEB_DEPS_DIR "$ENV{HOOF_WEB_DEPS}")
if(NOT HOOF_WEB_DEPS_DIR)
  if(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
    set(HOOF_WEB_DEPS_DIR "$ENV{XDG_CACHE_HOME}/hoofcharge/web-deps")
  else()
    set(HOOF_WEB_DEPS_DIR "$ENV{HOME}/.cache/hoofcharge/web-deps")
  endif()
endif()
if(NOT HOOF_WEB_PREFIX AND EXISTS "${HOOF_WEB_DEPS_DIR}/current-prefix")
  file(STRINGS "${HOOF_WEB_DEPS_DIR}/current-prefix" HOOF_WEB_PREFIX LIMIT_COUNT 1)
endif()
if(NOT HOOF_WEB_PREFIX OR NOT EXISTS "${HOOF_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "The web libraries are not built: run scripts/setup web first "
                      "(looked in ${HOOF_WEB_DEPS_DIR})")
endif()
set(HOOF_WEB_PREFIX "${HOOF_WEB_PREFIX}" CACHE PATH "Prefix of the web libraries (scripts/setup-web)")

include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
list(APPEND CMAKE_FIND_ROOT_PATH "${HOOF_WEB_PREFIX}")
list(APPEND CMAKE_PREFIX_PATH "${HOOF_WEB_PREFIX}")

# emcc reads JavaScript with Debian's acorn, found only through NODE_PATH; node 20 runs
# emscripten 3.1's output only without its own experimental fetch.
set(CMAKE_C_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
find_program(HOOF_NODE node REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${HOOF_NODE};--no-experimental-fetch" CACHE STRING
    "Runs the web build's programs (tests, test discovery)" FORCE)
