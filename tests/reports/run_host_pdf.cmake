# Runs korva-host with a script in a fresh folder (its working directory),
# then checks that the PDF it should have written holds the expected texts.
# -DHOST= -DWORK= -DSCRIPT= -DPDF=name -DPDFTOTEXT= -DEXPECT=a|b|c [-DARGS=x|y]
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
string(REPLACE "|" ";" ARGS "${ARGS}")
execute_process(COMMAND ${HOST} --db ${WORK}/plant.db --script ${SCRIPT} ${ARGS}
  WORKING_DIRECTORY ${WORK}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
message("${out}${err}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "korva-host exited with ${status}")
endif()
if(NOT EXISTS "${WORK}/${PDF}")
  message(FATAL_ERROR "no PDF written: ${WORK}/${PDF}")
endif()
execute_process(COMMAND ${PDFTOTEXT} -enc UTF-8 "${WORK}/${PDF}" - OUTPUT_VARIABLE text RESULT_VARIABLE pstatus)
if(NOT pstatus EQUAL 0)
  message(FATAL_ERROR "pdftotext could not read ${PDF}")
endif()
# Words wrapped to a new line count as separated by one blank.
string(REPLACE "\n" " " text "${text}")
string(REGEX REPLACE "  +" " " text "${text}")
string(REPLACE "|" ";" EXPECT "${EXPECT}")
foreach(e IN LISTS EXPECT)
  string(FIND "${text}" "${e}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the PDF does not hold \"${e}\":\n${text}")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
