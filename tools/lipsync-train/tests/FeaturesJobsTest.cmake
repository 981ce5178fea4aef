# Feature caches made with one worker process and with three must be the same bytes (channel
# copies too), and an item whose sound file is missing is skipped and counted, not fatal. Arguments: TOOL, CLIPS
# (a folder with clip-22k.wav and clip-8k.wav), WORK.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/corpus)
file(WRITE ${WORK}/corpus/items.tsv
  "id\tengine\tvoice\trate\tsplit\tseconds\n"
  "a\tespeak-ng\ten\t22050\ttrain\t3.99\n"
  "b\tespeak-ng\ten\t8000\ttrain\t3.99\n"
  "c\tespeak-ng\ten\t22050\tvalid\t3.99\n"
  "d\tespeak-ng\ten\t22050\ttrain\t3.99\n"
  "e\tespeak-ng\ten\t8000\ttest\t3.99\n")
foreach(id a b c d e)
  file(WRITE ${WORK}/corpus/${id}.lab "0\t0.3\tsil\n0.3\t3.7\tah\n3.7\t10\tsil\n")
endforeach()
foreach(pair "a;clip-22k" "b;clip-8k" "c;clip-22k" "e;clip-8k")  # d has no sound file
  list(GET pair 0 id)
  list(GET pair 1 clip)
  file(COPY_FILE ${CLIPS}/${clip}.wav ${WORK}/corpus/${id}.wav)
endforeach()
foreach(jobs 1 3)
  execute_process(COMMAND ${TOOL} features ${WORK}/j${jobs}.feat ${WORK}/corpus --rate 8000 --noise-copies 1 --channel-copies 2
                          --speed-copies 2 --jobs ${jobs}
                  RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT err MATCHES "[1-9][0-9]* utterances written, 1 skipped")
    message(FATAL_ERROR "features --jobs ${jobs} (exit ${rc}): ${err}")
  endif()
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/j1.feat ${WORK}/j3.feat RESULT_VARIABLE same)
if(NOT same EQUAL 0)
  message(FATAL_ERROR "the feature caches of one and three workers differ")
endif()
file(GLOB left ${WORK}/*.part*)
if(left)
  message(FATAL_ERROR "part files left behind: ${left}")
endif()
file(REMOVE_RECURSE ${WORK})
