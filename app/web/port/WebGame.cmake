# The web build's game: build-web/web/hoofcharge.js (a module factory, createHoofCharge),
# hoofcharge.wasm, hoofcharge.data (the assets under /assets, the bundled fonts under
# /fonts) and hoofcharge-late.data (the later chapters' pictures, loaded once the game
# runs). The page around them is app/web/page's.
set(HOOF_WEB_OUT ${CMAKE_BINARY_DIR}/web)
set(WEB_PORT_DIR ${CMAKE_CURRENT_SOURCE_DIR}/web/port)

# The faces fontconfig picks here for the game's families, cut to the game's characters.
find_program(HOOF_DEBIAN_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
file(GLOB_RECURSE HOOF_TEXT_SOURCES CONFIGURE_DEPENDS
     ${CMAKE_SOURCE_DIR}/Classes/*.cpp ${CMAKE_SOURCE_DIR}/Classes/*.h
     ${CMAKE_SOURCE_DIR}/engine/*.cpp ${CMAKE_SOURCE_DIR}/server/*.cpp
     ${CMAKE_SOURCE_DIR}/assets/*.json ${CMAKE_SOURCE_DIR}/assets/*.plist)
add_custom_command(
  OUTPUT ${HOOF_WEB_STAGE}/fonts/index.tsv
  COMMAND ${HOOF_DEBIAN_PYTHON} ${WEB_PORT_DIR}/bundle_fonts.py ${HOOF_WEB_STAGE}/fonts
          ${CMAKE_SOURCE_DIR}/Classes ${CMAKE_SOURCE_DIR}/engine ${CMAKE_SOURCE_DIR}/app
          ${CMAKE_SOURCE_DIR}/server ${CMAKE_SOURCE_DIR}/assets
  DEPENDS ${WEB_PORT_DIR}/bundle_fonts.py ${HOOF_TEXT_SOURCES}
  COMMENT "Bundling the fonts for the web"
  VERBATIM)
add_custom_target(hoof_web_fonts DEPENDS ${HOOF_WEB_STAGE}/fonts/index.tsv)

# The assets (PNG recompressed without loss) and fonts in two packages; see pack_assets.py.
file(GLOB_RECURSE HOOF_ASSET_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
add_custom_command(
  OUTPUT ${HOOF_WEB_OUT}/hoofcharge.data ${HOOF_WEB_OUT}/hoofcharge-late.data
         ${HOOF_WEB_STAGE}/hoofcharge-files.js
  COMMAND ${HOOF_DEBIAN_PYTHON} ${WEB_PORT_DIR}/pack_assets.py ${CMAKE_SOURCE_DIR}/assets
          ${HOOF_WEB_STAGE}/fonts ${HOOF_WEB_STAGE}
  COMMAND ${CMAKE_COMMAND} -E copy ${HOOF_WEB_STAGE}/hoofcharge.data
          ${HOOF_WEB_STAGE}/hoofcharge-late.data ${HOOF_WEB_OUT}
  DEPENDS ${WEB_PORT_DIR}/pack_assets.py ${HOOF_ASSET_FILES} ${HOOF_WEB_STAGE}/fonts/index.tsv
  COMMENT "Packing the assets and fonts for the web"
  VERBATIM)
add_custom_target(hoof_web_files DEPENDS ${HOOF_WEB_STAGE}/hoofcharge-files.js)

add_executable(hoofcharge ${WEB_PORT_DIR}/WebMain.cpp)
add_dependencies(hoofcharge hoof_web_fonts hoof_web_files)
target_link_libraries(hoofcharge PRIVATE hoofapp)
set_target_properties(hoofcharge PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${HOOF_WEB_OUT})
set_property(TARGET hoofcharge APPEND PROPERTY LINK_DEPENDS ${WEB_PORT_DIR}/hoofcharge-pre.js
             ${HOOF_WEB_STAGE}/hoofcharge-files.js)
target_link_options(hoofcharge PRIVATE ${HOOF_WEB_LINK_OPTIONS}
  -sMODULARIZE=1 -sEXPORT_NAME=createHoofCharge -sENVIRONMENT=web,node -sEXIT_RUNTIME=1
  -sFORCE_FILESYSTEM=1 -lidbfs.js -lnodefs.js
  "SHELL:-sEXPORTED_FUNCTIONS=['_main','_hoof_dump','_malloc','_free']"
  "SHELL:-sEXPORTED_RUNTIME_METHODS=['UTF8ToString','allocateUTF8','FS','callMain']"
  "SHELL:--pre-js ${HOOF_WEB_STAGE}/hoofcharge-files.js"
  "SHELL:--pre-js ${WEB_PORT_DIR}/hoofcharge-pre.js")

# Runs the module under node as a program: `node run-node.js ARGS...`.
configure_file(${WEB_PORT_DIR}/run-node.js ${HOOF_WEB_OUT}/run-node.js COPYONLY)
