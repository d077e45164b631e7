# The web build's libraries and settings (included by the top-level CMakeLists.txt when
# the toolchain is emscripten, i.e. the `web` preset). The SDL2 family, freetype, pugixml
# and GoogleTest were built by scripts/setup-web into HOOF_WEB_PREFIX; they are linked by
# path (emcc's -lSDL2 would ask for its downloading "port" instead).
set(HOOF_WEB_LIBRARIES
    ${HOOF_WEB_PREFIX}/lib/libSDL2_ttf.a ${HOOF_WEB_PREFIX}/lib/libfreetype.a
    ${HOOF_WEB_PREFIX}/lib/libSDL2_image.a ${HOOF_WEB_PREFIX}/lib/libSDL2_mixer.a
    ${HOOF_WEB_PREFIX}/lib/libSDL2.a)
foreach(library IN LISTS HOOF_WEB_LIBRARIES)
  if(NOT EXISTS ${library})
    message(FATAL_ERROR "${library} is missing: run scripts/setup web")
  endif()
endforeach()

# Exceptions as on the desktop (a bad option ends with status 2, not an abort).
add_compile_options(-fexceptions -sUSE_SDL=0)
add_link_options(-fexceptions)

add_library(hoof_web_sdl INTERFACE)
target_include_directories(hoof_web_sdl SYSTEM INTERFACE ${HOOF_WEB_PREFIX}/include
                           ${HOOF_WEB_PREFIX}/include/SDL2)
target_link_libraries(hoof_web_sdl INTERFACE ${HOOF_WEB_LIBRARIES})
# SDL 2.26's audio calls these from JavaScript without asking for them (a file: the '$'
# of their names would not survive the generator's and the shell's quoting).
file(WRITE ${CMAKE_BINARY_DIR}/web-sdl-js-functions.json "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")
target_link_options(hoof_web_sdl INTERFACE
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_BINARY_DIR}/web-sdl-js-functions.json)

add_library(hoof_web_pugixml INTERFACE)
target_include_directories(hoof_web_pugixml SYSTEM INTERFACE ${HOOF_WEB_PREFIX}/include)
target_link_libraries(hoof_web_pugixml INTERFACE ${HOOF_WEB_PREFIX}/lib/libpugixml.a)

# nlohmann/json and CLI11: headers only, copied from Debian's -dev packages.
add_library(hoof_web_headers INTERFACE)
target_include_directories(hoof_web_headers SYSTEM INTERFACE ${HOOF_WEB_PREFIX}/include)

# Settings every web executable links with: memory that grows, the browser's and node's
# file systems.
set(HOOF_WEB_LINK_OPTIONS -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB)
# Where the build puts what it packs with the game (the bundled fonts).
set(HOOF_WEB_STAGE ${CMAKE_BINARY_DIR}/web-stage)
