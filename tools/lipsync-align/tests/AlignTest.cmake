# A real-speech list of three recordings: one that aligns, one whose sound file is missing and
# one listed at the wrong rate. The first becomes a corpus item, the other two are dropped and
# named; a malformed list is refused with its line. Arguments: TOOL, DATA (a data folder with
# trained networks), CLIPS (a folder with clip-22k.wav), WORK.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/list/audio)
file(COPY_FILE ${CLIPS}/clip-22k.wav ${WORK}/list/audio/stella.wav)
file(COPY_FILE ${CLIPS}/clip-22k.wav ${WORK}/list/audio/wrong-rate.wav)
set(header "audio\ttext\tlanguage\tspeaker\tlicence\tsource\trate\tseconds\n")
file(WRITE ${WORK}/list/real-speech.tsv ${header}
  "audio/stella.wav\tPlease call Stella and bring the big blue box.\ten\tspeaker-a\tours\ttest\t22050\t3.99\n"
  "audio/missing.wav\tHello there.\ten\tspeaker-a\tours\ttest\t22050\t1.0\n"
  "audio/wrong-rate.wav\tPlease call Stella.\ten\tspeaker-b\tours\ttest\t16000\t3.99\n")
execute_process(COMMAND ${TOOL} --data ${DATA} ${WORK}/list/real-speech.tsv ${WORK}/out --held-out speaker-a
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "kept 1 .*dropped 2" OR NOT out MATCHES "unreadable\t2")
  message(FATAL_ERROR "lipsync-align (exit ${rc}): ${out}${err}")
endif()
file(READ ${WORK}/out/items.tsv items)
if(NOT items MATCHES "\nstella\treal\tspeaker-a\t22050\ttest\t3\\.99")
  message(FATAL_ERROR "items.tsv: ${items}")
endif()
file(READ ${WORK}/out/stella.words words)
if(NOT words MATCHES "PLEASE" OR NOT words MATCHES "BOX")
  message(FATAL_ERROR "stella.words: ${words}")
endif()
file(READ ${WORK}/out/stella.lab phones)
if(NOT phones MATCHES "^0\\.000000\t[0-9.]+\tsil\n" OR NOT phones MATCHES "\tb\n")
  message(FATAL_ERROR "stella.lab: ${phones}")
endif()
file(READ ${WORK}/out/kept.tsv kept)
if(NOT kept MATCHES "\nstella\taudio/stella.wav\t0\\.[0-9][0-9][0-9]\n")
  message(FATAL_ERROR "kept.tsv: ${kept}")
endif()
file(READ ${WORK}/out/dropped.tsv dropped)
if(NOT dropped MATCHES "audio/missing.wav\tunreadable" OR NOT dropped MATCHES "audio/wrong-rate.wav\tunreadable")
  message(FATAL_ERROR "dropped.tsv: ${dropped}")
endif()

file(WRITE ${WORK}/bad.tsv ${header} "audio/stella.wav\tPlease.\ten\tspeaker-a\tours\ttest\t22050\n")
execute_process(COMMAND ${TOOL} --data ${DATA} ${WORK}/bad.tsv ${WORK}/out2 RESULT_VARIABLE rc ERROR_VARIABLE err)
if(rc EQUAL 0 OR NOT err MATCHES "bad.tsv: real-speech.tsv line 2: expected 8 fields")
  message(FATAL_ERROR "malformed list (exit ${rc}): ${err}")
endif()

# A posterior floor no alignment reaches drops the good recording too, with its figure.
execute_process(COMMAND ${TOOL} --data ${DATA} ${WORK}/list/real-speech.tsv ${WORK}/out3 --min-posterior 0.999
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(READ ${WORK}/out3/dropped.tsv dropped)
if(NOT rc EQUAL 0 OR NOT out MATCHES "kept 0 .*low-posterior\t1" OR NOT dropped MATCHES "stella.wav\tlow-posterior: 0\\.[0-9]+")
  message(FATAL_ERROR "--min-posterior 0.999 (exit ${rc}): ${out}${err}${dropped}")
endif()

# Options out of range are refused before anything is written.
foreach(bad "--min-posterior;1.5" "--min-posterior;x" "--limit;-3")
  execute_process(COMMAND ${TOOL} --data ${DATA} ${WORK}/list/real-speech.tsv ${WORK}/out4 ${bad}
                  RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 2 OR NOT err MATCHES "^lipsync-align: --" OR EXISTS ${WORK}/out4)
    message(FATAL_ERROR "${bad} (exit ${rc}): ${err}")
  endif()
endforeach()
