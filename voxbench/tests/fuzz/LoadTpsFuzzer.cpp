// LoadTPS on any bytes: a result code, and on success keys and samples the editor can edit
// and save again.
#include <cstdlib>

#include "FuzzEditor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = voxfuzz::InputFile(data, size, "fuzz-load.tps");
    CWaveEditor editor;
    editor.ApplyWindow(nullptr);
    // Edits and a save on voices of up to a minute (longer ones only cost time).
    if (editor.LoadTPS(path.c_str()) == 0 && editor.IsWaveData() && editor.GetTotalTime() <= 60000) {
        editor.SetSelection(0, double(editor.GetTotalTime()) / 2);
        editor.Cut();
        editor.Undo();
        editor.SaveTPS((path + ".out").c_str(), 1, 1);
        ::unlink((path + ".out").c_str());
    }
    ::unlink(path.c_str());
    return 0;
}
