# Generating a few items with one worker and with two must give the same bytes; the
# tool's own corpus check must pass. Arguments: TOOL, WORK and either JOBS (generate
# into WORK/j<JOBS>; the two generations run as separate tests, side by side) or
# nothing (compare the two, check, clean up).
if(DEFINED JOBS)
  file(REMOVE_RECURSE ${WORK}/j${JOBS})
  execute_process(COMMAND ${TOOL} generate --target 8000 --out ${WORK}/j${JOBS} --items 5 --seed 3 --jobs ${JOBS}
                  RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "generate --jobs ${JOBS} failed: ${err}")
  endif()
  return()
endif()
file(GLOB files RELATIVE ${WORK}/j1 ${WORK}/j1/*)
list(LENGTH files count)
if(count LESS 17)
  message(FATAL_ERROR "expected 5 items with items.tsv and log.txt, found: ${files}")
endif()
foreach(f IN LISTS files)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/j1/${f} ${WORK}/j2/${f} RESULT_VARIABLE same)
  if(NOT same EQUAL 0)
    message(FATAL_ERROR "${f} differs between one and two workers")
  endif()
endforeach()
execute_process(COMMAND ${TOOL} check ${WORK}/j1 RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "5 items checked")
  message(FATAL_ERROR "check failed: ${out}${err}")
endif()
file(REMOVE_RECURSE ${WORK})
