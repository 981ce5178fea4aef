# Runs lipsync-keys on the phrase with the mapping file and with the built-in mapping and
# compares both outputs with the frozen keys.
foreach(args "hello.tsv;builtin-mapping.ini" "hello.tsv")
  execute_process(COMMAND ${TOOL} ${args} WORKING_DIRECTORY ${DIR}
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "lipsync-keys ${args} failed (${rc}): ${err}")
  endif()
  file(READ ${DIR}/hello.keys want)
  if(NOT out STREQUAL want)
    message(FATAL_ERROR "lipsync-keys ${args} differs from hello.keys:\n${out}")
  endif()
endforeach()
