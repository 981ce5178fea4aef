# Writes OUTPUT: a C++ source defining render::DefaultSceneBytes() over the bytes of INPUT
# (cmake -DINPUT=... -DOUTPUT=... -P EmbedScene.cmake).
file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f])" "\\1\n" lines "${hex}")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${lines}")
file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${INPUT}; do not edit.\n#include \"render/scn/DefaultSceneBytes.h\"\n\n"
  "namespace {\nalignas(4) const unsigned char kScene[] = {\n${bytes}\n};\n}  // namespace\n\n"
  "namespace render {\nstd::span<const uint8_t> DefaultSceneBytes() { return {kScene, sizeof kScene}; }\n}  // namespace render\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
