# Turns the FS-1016 number lists in data/fs1016/ into a C++ source with the codec's
# constant tables. Run as: cmake -DDATA_DIR=<dir> -DOUTPUT=<file.cpp> -P GenerateCelpConstants.cmake
# Every list is checked for its length and value range, so a damaged file stops the build.

function(read_lines file out_var)
  file(STRINGS "${DATA_DIR}/${file}" lines)
  set(${out_var} "${lines}" PARENT_SCOPE)
endfunction()

function(join_numbers list suffix out_var)
  set(text "")
  set(count 0)
  foreach(v IN LISTS list)
    if(count GREATER 0)
      string(APPEND text ",")
    endif()
    math(EXPR m "${count} % 16")
    if(m EQUAL 0)
      string(APPEND text "\n    ")
    else()
      string(APPEND text " ")
    endif()
    string(APPEND text "${v}${suffix}")
    math(EXPR count "${count} + 1")
  endforeach()
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

# Line-spectral-pair quantiser: ten rows of 8 or 16 levels in Hz.
read_lines(lsp-quantiser.txt lsp_rows)
list(LENGTH lsp_rows n)
if(NOT n EQUAL 10)
  message(FATAL_ERROR "lsp-quantiser.txt: ${n} rows, expected 10")
endif()
set(expected_levels 8 16 16 16 16 8 8 8 8 8)
set(lsp_text "")
set(row 0)
foreach(line IN LISTS lsp_rows)
  string(REPLACE " " ";" values "${line}")
  list(LENGTH values count)
  list(GET expected_levels ${row} want)
  if(NOT count EQUAL want)
    message(FATAL_ERROR "lsp-quantiser.txt row ${row}: ${count} levels, expected ${want}")
  endif()
  foreach(v IN LISTS values)
    if(NOT v MATCHES "^[0-9]+$")
      message(FATAL_ERROR "lsp-quantiser.txt row ${row}: bad value '${v}'")
    endif()
  endforeach()
  while(count LESS 16)
    list(APPEND values 0)
    math(EXPR count "${count} + 1")
  endwhile()
  list(JOIN values ", " joined)
  string(APPEND lsp_text "    {${joined}},\n")
  math(EXPR row "${row} + 1")
endforeach()

# Pitch-gain and codebook-gain levels: 32 each.
read_lines(pitch-gain.txt pitch)
read_lines(codebook-gain.txt cbgain)
foreach(pair "pitch;pitch-gain.txt;^-?[0-9]+\\.[0-9]+$" "cbgain;codebook-gain.txt;^-?[0-9]+$")
  list(GET pair 0 var)
  list(GET pair 1 file)
  list(GET pair 2 pattern)
  list(LENGTH ${var} count)
  if(NOT count EQUAL 32)
    message(FATAL_ERROR "${file}: ${count} levels, expected 32")
  endif()
  foreach(v IN LISTS ${var})
    if(NOT v MATCHES "${pattern}")
      message(FATAL_ERROR "${file}: bad value '${v}'")
    endif()
  endforeach()
endforeach()
join_numbers("${pitch}" "f" pitch_text)
join_numbers("${cbgain}" ".0f" cbgain_text)

# Stochastic codebook: 1082 ternary elements.
read_lines(stochastic-codebook.txt book)
list(LENGTH book count)
if(NOT count EQUAL 1082)
  message(FATAL_ERROR "stochastic-codebook.txt: ${count} elements, expected 1082")
endif()
foreach(v IN LISTS book)
  if(NOT v MATCHES "^(-1|0|1)$")
    message(FATAL_ERROR "stochastic-codebook.txt: bad element '${v}'")
  endif()
endforeach()
join_numbers("${book}" "" book_text)

file(WRITE "${OUTPUT}.tmp"
"// Generated from data/fs1016/ by scriptfile/celp/GenerateCelpConstants.cmake. Do not edit.
#include \"scriptfile/celp/CelpConstants.h\"

namespace celp {

const int16_t kLspLevels[kOrder][16] = {
${lsp_text}};

const float kPitchGainLevels[32] = {${pitch_text}};

const float kCodebookGainLevels[32] = {${cbgain_text}};

const int8_t kStochasticCodebook[kCodebookSize] = {${book_text}};

}  // namespace celp
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
