// ImportWave on any bytes: a result code and either a 16-bit mono wave within the length
// limit or an empty editor; then an export of what was kept.
#include <cstdlib>

#include "FuzzEditor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = voxfuzz::InputFile(data, size, "fuzz-import.wav");
    CWaveEditor editor;
    editor.ApplyWindow(nullptr);
    const int result = editor.ImportWave(path.c_str(), nullptr, 0);
    if (result == 0) {
        const WAVEFORMATEX* f = editor.GetWaveFormat();
        if (!f || f->wBitsPerSample != 16 || f->nChannels != 1 || editor.GetTotalTime() > CWaveEditor::kVoiceLimitMs)
            std::abort();
        editor.SelectAll();
        editor.ExportStandardWave((path + ".out").c_str());
        ::unlink((path + ".out").c_str());
    } else if (editor.IsWaveData()) {
        std::abort();
    }
    ::unlink(path.c_str());
    return 0;
}
