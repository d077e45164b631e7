# Read by cpack before it packs (CPACK_PROJECT_CONFIG_FILE): a package is made only of a
# release build, with its manual pages, and with a changelog entry for its version.
if(NOT CPACK_HOOF_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
  message(FATAL_ERROR "cpack: packages are made of a release build, this one is "
                      "\"${CPACK_HOOF_BUILD_TYPE}\": cmake --preset release && "
                      "cmake --build --preset release && (cd build-release && cpack)")
endif()
if(NOT CPACK_HOOF_HELP2MAN)
  message(FATAL_ERROR "cpack: no manual pages: install help2man (scripts/setup does) and "
                      "configure again")
endif()
file(STRINGS ${CPACK_HOOF_CHANGELOG} latest LIMIT_COUNT 1)
if(NOT latest MATCHES "^hoofcharge \\(${CPACK_PACKAGE_VERSION}\\) ")
  message(FATAL_ERROR "cpack: the latest entry of ${CPACK_HOOF_CHANGELOG} is not version "
                      "${CPACK_PACKAGE_VERSION}: \"${latest}\"; add one")
endif()
