# lipsync-cli on a sparse WAV whose header claims 300 MB of samples: refused from the header
# with the reason, without reading the samples.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${TOOL} energy-data ${WORK}/OsculaData RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "energy-data failed: ${rc}")
endif()
# RIFF header of 16-bit mono 8 kHz PCM with a data chunk of 314572800 bytes (0x12C00000),
# written by printf from octal escapes.
execute_process(COMMAND printf
  "RIFF\\044\\000\\300\\022WAVEfmt \\020\\000\\000\\000\\001\\000\\001\\000\\100\\037\\000\\000\\200\\076\\000\\000\\002\\000\\020\\000data\\000\\000\\300\\022"
  OUTPUT_FILE ${WORK}/big.wav RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "printf failed: ${rc}")
endif()
execute_process(COMMAND truncate -s 314572844 ${WORK}/big.wav RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "truncate failed: ${rc}")
endif()
execute_process(COMMAND ${TOOL} analyze ${WORK}/big.wav --data ${WORK}/OsculaData
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(REMOVE ${WORK}/big.wav)
if(rc EQUAL 0 OR NOT err MATCHES "big.wav: .*is 19660800 ms long \\(at most 300000 ms")
  message(FATAL_ERROR "expected a refusal from the header, got ${rc}:\n${out}${err}")
endif()
