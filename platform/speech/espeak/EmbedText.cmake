# Writes OUTPUT: a C++ source defining `const char* const NAME` in NAMESPACE (default
# platform::speech) with the bytes of INPUT
# (cmake -DINPUT=... -DOUTPUT=... -DNAME=... [-DNAMESPACE=...] -P EmbedText.cmake).
if(NOT NAMESPACE)
  set(NAMESPACE platform::speech)
endif()
file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" escaped "${hex}")
string(LENGTH "${escaped}" length)
set(body "")
set(offset 0)
while(offset LESS length)
  string(SUBSTRING "${escaped}" ${offset} 160 chunk)
  string(APPEND body "    \"${chunk}\"\n")
  math(EXPR offset "${offset} + 160")
endwhile()
file(WRITE "${OUTPUT}.tmp" "// Generated from ${INPUT}; do not edit.\nnamespace ${NAMESPACE} {\n__attribute__((visibility(\"hidden\"))) extern const char* const ${NAME};\nconst char* const ${NAME} =\n${body}    \"\";\n}  // namespace ${NAMESPACE}\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
