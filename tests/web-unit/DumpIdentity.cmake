# Runs the game headless twice, natively (NATIVE) and under node (NODE WEB), with the same
# options (ARGS) and automation script (SCRIPT), each in its own folder under WORK with its
# own data folder and no game server (a closed port), then compares the dumps (DUMPS, the
# files the script and --dump write) byte for byte.
if(NOT EXISTS ${NATIVE})
  message(FATAL_ERROR "no native game at ${NATIVE}: build the default preset's hoofcharge first "
                      "(scripts/test web does), or give -DHOOF_NATIVE_BIN=DIR")
endif()
foreach(side native web)
  file(REMOVE_RECURSE ${WORK}/${side})
  file(MAKE_DIRECTORY ${WORK}/${side})
endforeach()
set(common ${ARGS} --server http://127.0.0.1:9 --data-dir data --script ${SCRIPT} --dump end.json)
execute_process(COMMAND ${NATIVE} ${common} WORKING_DIRECTORY ${WORK}/native
                RESULT_VARIABLE native_status ERROR_VARIABLE native_log)
# The web build sees the host's files under /host.
set(web_common ${ARGS} --server http://127.0.0.1:9 --data-dir data --script /host${SCRIPT}
    --dump end.json)
execute_process(COMMAND ${NODE} --no-experimental-fetch ${WEB} ${web_common}
                WORKING_DIRECTORY ${WORK}/web RESULT_VARIABLE web_status ERROR_VARIABLE web_log)
if(NOT native_status EQUAL 0 OR NOT web_status EQUAL 0)
  message(FATAL_ERROR "runs failed: native ${native_status} (${native_log}), web ${web_status} (${web_log})")
endif()
foreach(dump IN LISTS DUMPS)
  file(SHA256 ${WORK}/native/${dump} native_hash)
  file(SHA256 ${WORK}/web/${dump} web_hash)
  if(NOT native_hash STREQUAL web_hash)
    execute_process(COMMAND diff ${WORK}/native/${dump} ${WORK}/web/${dump} OUTPUT_VARIABLE diff)
    string(SUBSTRING "${diff}" 0 3000 diff)
    message(FATAL_ERROR "${dump} differs between the native and the web build:\n${diff}")
  endif()
  message(STATUS "${dump}: the same in both builds")
endforeach()
