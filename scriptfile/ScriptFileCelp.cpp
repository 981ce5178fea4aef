// The CELP (codec 2) voice paths of CScriptFile. The codec is not part of this library
// yet: both paths answer failure and leave everything as it is.
#include "scriptfile/ScriptFile.h"

int CScriptFile::DecodeCelpVoice(char* /*out*/, int /*outBytes*/) const { return 0; }

int CScriptFile::EncodeCelpVoice(const WAVEFORMATEX* /*format*/, const char* /*pcm*/, unsigned /*bytes*/,
                                 const scriptfile::VoiceProgress& /*progress*/, TPSVOICEPARAM& /*param*/,
                                 std::vector<uint8_t>& /*data*/) const {
    return 0;
}
