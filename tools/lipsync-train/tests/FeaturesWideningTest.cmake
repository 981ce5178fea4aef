# --widen-closures changes the labels of recordings (engine "real") and leaves a synthesiser's
# exact labels alone; a width out of range is refused. Arguments: TOOL, CLIPS (a folder with
# clip-22k.wav), WORK.
file(REMOVE_RECURSE ${WORK})
foreach(engine real espeak-ng)
  file(MAKE_DIRECTORY ${WORK}/${engine})
  file(WRITE ${WORK}/${engine}/items.tsv "id\tengine\tvoice\trate\tsplit\tseconds\na\t${engine}\ten\t22050\ttrain\t3.99\n")
  file(WRITE ${WORK}/${engine}/a.lab "0\t0.3\tsil\n0.3\t1.0\tah\n1.0\t1.2\tp\n1.2\t3.7\tah\n3.7\t10\tsil\n")
  file(COPY_FILE ${CLIPS}/clip-22k.wav ${WORK}/${engine}/a.wav)
  foreach(ms 0 40)
    execute_process(COMMAND ${TOOL} features ${WORK}/${engine}-${ms}.feat ${WORK}/${engine} --widen-closures ${ms} --jobs 1
                    RESULT_VARIABLE rc ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "features --widen-closures ${ms} of ${engine} (exit ${rc}): ${err}")
    endif()
  endforeach()
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/real-0.feat ${WORK}/real-40.feat RESULT_VARIABLE same)
if(same EQUAL 0)
  message(FATAL_ERROR "widened closures left a recording's labels as they were")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/espeak-ng-0.feat ${WORK}/espeak-ng-40.feat
                RESULT_VARIABLE same)
if(NOT same EQUAL 0)
  message(FATAL_ERROR "widened closures changed a synthesiser's labels")
endif()
foreach(bad -1 201 x "")
  execute_process(COMMAND ${TOOL} features ${WORK}/bad.feat ${WORK}/real --widen-closures "${bad}" --jobs 1
                  RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(rc EQUAL 0 OR EXISTS ${WORK}/bad.feat)
    message(FATAL_ERROR "--widen-closures \"${bad}\" was taken")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
