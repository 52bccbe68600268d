# Runs korva-host on a fresh demo database and checks its exit status and
# what it printed. -DHOST= -DWORK= -DEXIT= [-DOUTPUT=regex] -DARGS=a|b|c
string(REPLACE "|" ";" ARGS "${ARGS}")
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${HOST} --db ${WORK}/plant.db ${ARGS}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
message("${out}${err}")
if(NOT "${status}" STREQUAL "${EXIT}")
  message(FATAL_ERROR "korva-host exited with ${status}, expected ${EXIT}")
endif()
if(DEFINED OUTPUT AND NOT "${out}${err}" MATCHES "${OUTPUT}")
  message(FATAL_ERROR "korva-host did not print what was expected: ${OUTPUT}")
endif()
file(REMOVE_RECURSE ${WORK})
