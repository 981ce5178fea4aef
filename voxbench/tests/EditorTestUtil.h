/*
 * Gives the editor tests their shared fixtures. TestEditor is a CWaveEditor subclass that turns
 * each host callback into a text line in `events` and exposes protected helpers and state. Three
 * guard classes each install a process-wide hook in their constructor and clear it in their
 * destructor: a message-box responder, a data root in a fresh temp directory, and a factory that
 * returns table-driven lip-sync engines. A second guard of the same kind replaces the first one's
 * hook, and either guard's destructor clears it. Free helpers build sample ramps, turn them into
 * bytes, write wave files and make VisualKey values.
 */
#pragma once
// What the editor tests share: a host that records the notifications and reaches the
// editor's internals, message boxes captured, a private data root, wave files made by the
// test, and a lip-sync engine that answers from tables.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "lipsync/bridge/tests/TableEngine.h"
#include "platform/io/FileIO.h"
#include "platform/io/TempDir.h"
#include "platform/io/UserFolders.h"
#include "platform/wave/WavFile.h"
#include "platform/win/Dialog.h"
#include "platform/win/WinMessages.h"
#include "voxbench/EditorEngine.h"
#include "voxbench/WaveEditor.h"

namespace voxtest {

// A host: every notification becomes a line; RequireEdit answers what the test says.
class TestEditor : public CWaveEditor {
public:
    using CWaveEditor::DeleteKey;
    using CWaveEditor::EnsureEndKeys;
    using CWaveEditor::FindKeyAtTime;
    using CWaveEditor::InsertKey;
    using CWaveEditor::RemoveDisorderedKeys;
    using CWaveEditor::TimeToByte;
    using CWaveEditor::TimeToSample;

    // Lines are kept in call order, and tests compare whole strings such as "Visual 500", so the
    // text of each push_back is part of what the tests check.
    std::vector<std::string> events;
    int editAnswer = 0;
    // Copied before fillEdit runs, so it holds the values the editor offered and not the values
    // the test wrote back.
    YKEDITINFO offered{};
    std::function<void(YKEDITINFO*)> fillEdit;

    // Returns editAnswer whatever fillEdit did; fillEdit, when set, may write into the structure
    // the editor passed in.
    int RequireEdit(YKEDITINFO* info) override {
        offered = *info;
        events.push_back("RequireEdit");
        if (fillEdit) fillEdit(info);
        return editAnswer;
    }
    void AudioStart() override { events.push_back("AudioStart"); }
    void AudioStop() override { events.push_back("AudioStop"); }
    void Visual(YKVISUALINFO* v) override { events.push_back("Visual " + std::to_string(v->time)); }
    void WordPosition(unsigned long ms) override { events.push_back("WordPosition " + std::to_string(ms)); }
    void Action(_WEACTIONCODE code) override { events.push_back("Action " + std::to_string(int(code))); }

    // Copies only the first keyCount_ entries; any storage beyond them is spare capacity and is
    // not returned.
    std::vector<VisualKey> Keys() const { return {keys_.begin(), keys_.begin() + keyCount_}; }
    // Capacity is requested first because std::copy writes straight into keys_ from its start;
    // room for one more key than given is asked for.
    void SetKeys(const std::vector<VisualKey>& keys) {
        EnsureKeyCapacity(int(keys.size()) + 1);
        std::copy(keys.begin(), keys.end(), keys_.begin());
        keyCount_ = int(keys.size());
    }
    double TotalTime() const { return totalTime_; }
    bool HasKeyTable() const { return keyTable_; }
    int KeyCapacity() const { return keyCapacity_; }
    const std::vector<uint8_t>& Samples() const { return samples_; }
    uint8_t* MutableSamples() { return samples_.data(); }
    // A 16-bit mono wave of the given samples without a file.
    void SetWave(const std::vector<int16_t>& samples, uint32_t rate) {
        format_ = platform::wave::MakePcmFormat(rate, 16, 1);
        format_.cbSize = 18;
        haveFormat_ = true;
        // Two bytes per sample, so 8000 samples give 16000 bytes and sampleBytes_ becomes 16000.
        samples_.resize(samples.size() * 2);
        // Guarded because an empty vector's data() may be null, which memcpy must not receive even
        // with a zero size.
        if (!samples.empty()) std::memcpy(samples_.data(), samples.data(), samples_.size());
        sampleBytes_ = uint32_t(samples_.size());
        // The view is reset after the new data is in place, and at least one key slot is
        // guaranteed for the editor's key code.
        ResetView();
        EnsureKeyCapacity(1);
    }
    std::string LibraryFolder() const { return libraryFolder_; }
    void SetLibraryFolder(const std::string& folder) { libraryFolder_ = folder; }
};

// Message boxes answered with their default button and kept as "number: text".
class MessageBoxes {
public:
    MessageBoxes() {
        platform::win::SetMessageBoxResponder([this](const platform::win::MessageBoxRecord& r) {
            texts.push_back(r.text);
            captions.push_back(r.caption);
            // The low four bits of the type select the button set; sets 3 and 4 are answered with
            // Yes, and any other set gets `answer`, which tests may change.
            const unsigned buttons = r.type & 0xF;
            if (buttons == 3 || buttons == 4) return platform::win::IDYES;
            return answer;
        });
    }
    // The responder lambda captures this, so it must be removed before the object goes away.
    ~MessageBoxes() { platform::win::SetMessageBoxResponder(nullptr); }
    std::vector<std::string> texts, captions;
    int answer = platform::win::IDOK;
};

// A private data root for the test's user files, removed afterwards.
class DataRoot {
public:
    DataRoot() {
        dir_.Create("voxbench-test-");
        platform::io::SetDataRoot(dir_.path());
    }
    // Clears the data root on exit; the temp directory itself is removed by dir_'s own destructor.
    ~DataRoot() { platform::io::SetDataRoot(""); }
    std::string path() const { return dir_.path(); }
    std::string file(const std::string& name) const { return dir_.file(name); }

private:
    platform::io::PrivateTempDir dir_;
};

// Each value is (i*step mod 20000) - 10000, so it stays within -10000..9999 and wraps around; with
// step 7, i=3 gives -9979 and i=2858 gives 20006 mod 20000 - 10000 = -9994.
inline std::vector<int16_t> Ramp(size_t n, int step = 7) {
    std::vector<int16_t> s(n);
    for (size_t i = 0; i < n; ++i) s[i] = int16_t((int(i) * step) % 20000 - 10000);
    return s;
}

// Same byte layout as TestEditor::SetWave: each int16_t is copied as its two bytes in host order.
inline std::vector<uint8_t> Bytes(const std::vector<int16_t>& s) {
    std::vector<uint8_t> b(s.size() * 2);
    if (!s.empty()) std::memcpy(b.data(), s.data(), b.size());
    return b;
}

// Returns the path so a call can be used inline; a failed write is reported through EXPECT but the
// path is still returned.
inline std::string WriteWav(const std::string& path, const WAVEFORMATEX& format, const std::vector<uint8_t>& data) {
    EXPECT_TRUE(platform::io::WriteFileAtomically(path, platform::wave::BuildWav(format, data)));
    return path;
}

// `boundary` goes into tensionFlag, and mouthWidth becomes 100 when `mouth` is nonzero and 0
// otherwise.
inline VisualKey Key(int time, int expression = 0, int level = 128, int boundary = 0, int mouth = 0) {
    VisualKey k;
    k.mouthWidth = 0;
    k.time = time;
    k.expressionIndex = expression;
    k.expressionLevel = level;
    k.tensionFlag = boundary;
    k.mouthPresent = mouth;
    k.mouthWidth = mouth ? 100 : 0;
    return k;
}

using lipsynctest::TableEngine;

// Puts a copy of `engine` behind every editor made while it lives.
class FakeEngine {
public:
    // The factory copies engine_ for each editor it makes; the lambda captures this, so the guard
    // must outlive every editor created while it is installed.
    explicit FakeEngine(TableEngine engine) : engine_(std::move(engine)) {
        voxbench::SetEngineFactory([this] { return std::make_unique<TableEngine>(engine_); });
    }
    ~FakeEngine() { voxbench::SetEngineFactory(nullptr); }
    std::vector<std::string>& calls() { return *engine_.calls; }

private:
    TableEngine engine_;
};

}  // namespace voxtest
