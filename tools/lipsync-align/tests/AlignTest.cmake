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

# A recording of another language: its words pronounced by espeak-ng reach the transcript road
# as stand-in words, and the corpus gets the words as written and the phones espeak-ng gave;
# a speaker named by --valid goes to the valid split.
find_program(ESPEAK espeak-ng)
find_program(SOX sox)
if(ESPEAK AND SOX)
  file(MAKE_DIRECTORY ${WORK}/cs/audio)
  execute_process(COMMAND ${ESPEAK} -v cs -s 140 -w ${WORK}/cs/raw.wav "Voda, máma."  RESULT_VARIABLE rc)
  execute_process(COMMAND ${SOX} -R -D ${WORK}/cs/raw.wav -b 16 -c 1 -r 22050 ${WORK}/cs/audio/voda.wav pad 0.3 0.3
                  RESULT_VARIABLE rc2)
  if(NOT rc EQUAL 0 OR NOT rc2 EQUAL 0)
    message(FATAL_ERROR "espeak-ng or sox failed making the Czech clip")
  endif()
  file(WRITE ${WORK}/cs/real-speech.tsv ${header} "audio/voda.wav\tVoda, máma.\tcs\tspeaker-c\tours\ttest\t22050\t1.5\n")
  execute_process(COMMAND ${TOOL} --data ${DATA} ${WORK}/cs/real-speech.tsv ${WORK}/out5 --valid speaker-c
                          --min-posterior 0
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT out MATCHES "kept 1 ")
    message(FATAL_ERROR "Czech clip (exit ${rc}): ${out}${err}")
  endif()
  file(READ ${WORK}/out5/voda.words words)
  file(READ ${WORK}/out5/voda.lab phones)
  file(READ ${WORK}/out5/items.tsv items)
  if(NOT words MATCHES "\tVoda\n.*\tmáma\n" OR words MATCHES "QZ" OR NOT phones MATCHES "\tv\n.*\tow\n.*\td\n"
     OR NOT items MATCHES "\tspeaker-c\t22050\tvalid\t")
    message(FATAL_ERROR "Czech clip: ${words}${phones}${items}")
  endif()
endif()

# A speaker both held out and for validation is refused.
execute_process(COMMAND ${TOOL} --data ${DATA} ${WORK}/list/real-speech.tsv ${WORK}/out6 --held-out speaker-a
                        --valid speaker-b,speaker-a RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 2 OR NOT err MATCHES "speaker-a both held out and for validation" OR EXISTS ${WORK}/out6)
  message(FATAL_ERROR "held out and valid (exit ${rc}): ${err}")
endif()
