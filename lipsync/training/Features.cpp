/*
 * Turns sound files into the normalised per-frame features and per-frame phone indices used for
 * training, and stores a whole corpus of them in one binary cache. ExtractFeatures may first write
 * altered copies (another nominal rate, an 8000 Hz version) into a private temporary directory,
 * then loads the audio, resamples it for the core, optionally adds seeded noise, and runs the
 * front end and normaliser. LabelFrames pairs those frames with phones by sampling the labels at
 * frame centres. WriteUtterances and ReadUtterances share one layout: magic, count, then per
 * utterance three length-prefixed strings, the frame count, frames x kFeatureCount floats and one
 * byte per label.
 */
#include "lipsync/training/Features.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "lipsync/audio/Resampler.h"
#include "lipsync/audio/TDigitalAudio.h"
#include "lipsync/frontend/Fft.h"
#include "lipsync/frontend/FrontEnd.h"
#include "lipsync/training/Corpus.h"
#include "platform/io/ByteReader.h"
#include "platform/io/ByteWriter.h"
#include "platform/io/FileIO.h"
#include "platform/io/TempDir.h"
#include "platform/wave/WavFile.h"

namespace lipsync::training {
namespace {
constexpr char kMagic[8] = {'L', 'S', 'F', 'E', 'A', 'T', '0', '1'};

// A 32-bit byte count followed by the bytes with no terminator, the layout getString expects.
void putString(platform::io::ByteWriter& w, const std::string& s) {
    w.u32(static_cast<uint32_t>(s.size()));
    w.bytes(s.data(), s.size());
}
bool getString(platform::io::ByteReader& r, std::string& s) {
    uint32_t n;
    // The length is checked against the bytes left, so a corrupt count fails here before any bytes
    // are copied.
    if (!r.u32(n) || n > r.remaining()) return false;
    s.assign(reinterpret_cast<const char*>(r.current()), n);
    return r.skip(n);
}
// White noise at snrDb below the RMS of the samples louder than 1 % of full scale.
void addNoise(TDigitalAudio& audio, double snrDb, uint64_t seed) {
    const double* x = audio.Samples();  // each sample is read several times: computed once
    double sum = 0;
    int64_t n = 0;
    for (uint32_t i = 0; i < audio.GetSampleCount(); ++i)
        if (std::fabs(x[i]) > 327.0) sum += x[i] * x[i], ++n;
    // RMS over the loud samples only, so pauses do not lower the noise level: with snrDb 20 and an
    // RMS of 3000, sigma is 3000 x 0.1 = 300. When no sample passes the threshold, n counts as 1
    // and the sum is 0, and the floor of 1 still gives some noise.
    const double sigma = std::max(1.0, std::sqrt(sum / double(std::max<int64_t>(n, 1))) * std::pow(10.0, -snrDb / 20.0));
    // The same seed gives the same noise, so each noisy training copy can be rebuilt exactly.
    std::mt19937_64 rng(seed);
    std::normal_distribution<double> normal(0.0, sigma);
    // Each noisy sample is clamped to the signed 16-bit range.
    for (uint32_t i = 0; i < audio.GetSampleCount(); ++i)
        audio.SampleRef(i) = std::clamp(x[i] + normal(rng), -32768.0, 32767.0);
}

// The core resampler's settings (transition band and stop-band attenuation).
constexpr double kCoreTransition = 0.125, kCoreAttenuationDb = 60.0;

// The audio at 8000 Hz in a 16-bit file at path; false with a message on failure.
bool eightKilohertzCopy(const TDigitalAudio& audio, const std::string& path, std::string* error) {
    std::vector<double> out;
    // The core's transition band and attenuation are used, so the copy is resampled with the same
    // settings as the core's resampler.
    if (ResampleAudio(audio.Samples(), audio.GetSampleCount(), audio.GetSampleRate(), out, 8000, kCoreTransition,
                      kCoreAttenuationDb) != 0) {
        if (error) *error = "cannot be resampled to 8000 Hz";
        return false;
    }
    std::vector<uint8_t> bytes;
    bytes.reserve(out.size() * 2);
    for (double v : out) {
        // Rounded, clamped to 16 bits and stored little-endian, low byte first: -2 becomes 0xfe
        // then 0xff.
        int32_t s = static_cast<int32_t>(std::lround(std::clamp(v, -32768.0, 32767.0)));
        bytes.push_back(static_cast<uint8_t>(s & 0xff));
        bytes.push_back(static_cast<uint8_t>((s >> 8) & 0xff));
    }
    // Mono 16-bit PCM: 2 bytes per block and 8000 x 2 = 16000 bytes per second.
    WAVEFORMATEX format;
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 1;
    format.nSamplesPerSec = 8000;
    format.nAvgBytesPerSec = 16000;
    format.nBlockAlign = 2;
    format.wBitsPerSample = 16;
    return platform::wave::WriteWavFile(path, format, bytes, error);
}
}  // namespace

bool WriteEightKilohertzCopy(const std::string& soundPath, const std::string& outPath, std::string* error) {
    // A C string thrown while the audio is loaded or converted becomes the error message, with the
    // path in front.
    try {
        TDigitalAudio audio(soundPath.c_str());
        return eightKilohertzCopy(audio, outPath, error);
    } catch (const char* message) {
        if (error) *error = soundPath + ": " + message;
        return false;
    }
}

bool ExtractFeatures(const std::string& soundPath, std::vector<float>& features, int32_t& frames, uint32_t& rate,
                     std::string* error, const double* noiseSnrDb, uint64_t noiseSeed, bool lowRate, double rateFactor) {
    try {
        // The directory is created only when a copy has to be written; an empty path means it does
        // not exist yet, which the 8000 Hz branch below checks.
        platform::io::PrivateTempDir dir;
        std::string source = soundPath;
        if (rateFactor != 1.0) {
            // The same samples under another rate: played faster or slower, every frequency
            // scaled by the factor.
            platform::wave::WavData wav;
            if (!dir.Create("lipsync-train-", {}, error) || !platform::wave::ReadWavFile(soundPath, wav, error))
                return false;
            // Only the header changes. At factor 1.1 a 16000 Hz file is relabelled 17600 Hz, so
            // the same samples last 1/1.1 as long. The byte rate is recomputed from the new rate
            // and the block size.
            wav.format.nSamplesPerSec = static_cast<uint32_t>(std::lround(wav.format.nSamplesPerSec * rateFactor));
            wav.format.nAvgBytesPerSec = wav.format.nSamplesPerSec * wav.format.nBlockAlign;
            source = dir.path() + "/speed.wav";
            if (!platform::wave::WriteWavFile(source, wav.format, wav.data, error)) return false;
        }
        TDigitalAudio audio(source.c_str());
        // Audio below 16000 Hz is left as it is. The directory may already exist from the rate
        // change, hence the empty-path test before creating it.
        if (lowRate && audio.GetSampleRate() >= 16000) {
            if ((dir.path().empty() && !dir.Create("lipsync-train-", {}, error)) ||
                !eightKilohertzCopy(audio, dir.path() + "/8k.wav", error))
                return false;
            const std::string copy = dir.path() + "/8k.wav";
            // The copy is read back from disk, so the rest of the path loads a real 16-bit, 8000
            // Hz file.
            audio = TDigitalAudio(copy.c_str());
        }
        if (!audio.ResampleForCore()) {
            if (error) *error = soundPath + ": sample rate the engine cannot use";
            return false;
        }
        // This is the rate after ResampleForCore, the one the networks see.
        rate = audio.GetSampleRate();
        // Noise is added after resampling, so its level is set at the final rate.
        if (noiseSnrDb) addNoise(audio, *noiseSnrDb, noiseSeed);
        FeatureArray array;
        TFrontEnd().Run(audio, array);
        SfftRelease();
        frames = array.Count();
        features.clear();
        // With no frames the features stay empty and the normaliser never sees an empty array.
        if (frames == 0) return true;
        TFeatureNormaliser::Normalise(array);
        features.reserve(static_cast<size_t>(frames) * kFeatureCount);
        // Frames First through Last inclusive are copied row by row, kFeatureCount floats each.
        for (int32_t i = array.First(); i <= array.Last(); ++i)
            features.insert(features.end(), array[i].value, array[i].value + kFeatureCount);
        return true;
    } catch (const char* message) {
        if (error) *error = soundPath + ": " + message;
        return false;
    }
}

bool LabelFrames(const std::vector<TimedLabel>& phones, int32_t frames, std::vector<int8_t>& labels,
                 std::string* error) {
    // Every frame starts at index 0, which stays wherever no label covers the frame centre.
    labels.assign(static_cast<size_t>(frames), 0);
    for (int32_t t = 0; t < frames; ++t) {
        // Frame t is sampled at 16 t + 8 ms, so frame 3 looks at t = 0.056 s. Where labels
        // overlap, LabelAt returns the later one.
        const TimedLabel* l = LabelAt(phones, 0.016 * t + 0.008);
        if (!l) continue;
        int32_t index = PhoneIndex(l->label);
        // An unknown phone fails the whole utterance rather than being skipped.
        if (index < 0) {
            if (error) *error = "phone \"" + l->label + "\" is not one of the 41";
            return false;
        }
        labels[static_cast<size_t>(t)] = static_cast<int8_t>(index);
    }
    return true;
}

bool WriteUtterances(const std::string& path, const std::vector<Utterance>& utterances, std::string* error) {
    platform::io::ByteWriter w;
    w.bytes(kMagic, 8);
    w.u32(static_cast<uint32_t>(utterances.size()));
    for (const Utterance& u : utterances) {
        putString(w, u.id);
        putString(w, u.voice);
        putString(w, u.split);
        w.i32(u.frames);
        // All features come first, then all labels; the reader uses frames to size both arrays.
        for (float f : u.features) w.f32(f);
        for (int8_t l : u.labels) w.u8(static_cast<uint8_t>(l));
    }
    return platform::io::WriteFileAtomically(path, w.buffer(), error);
}

bool ReadUtterances(const std::string& path, std::vector<Utterance>& utterances, std::string* error) {
    utterances.clear();
    std::vector<uint8_t> bytes;
    if (!platform::io::ReadFileBytes(path, bytes, error)) return false;
    platform::io::ByteReader r(bytes);
    char magic[8];
    uint32_t count;
    // Every failure clears the partial result, so callers never get half a cache.
    auto bad = [&] {
        if (error) *error = path + ": not a complete feature cache";
        utterances.clear();
        return false;
    };
    if (!r.bytes(magic, 8) || std::string(magic, 8) != std::string(kMagic, 8) || !r.u32(count)) return bad();
    for (uint32_t i = 0; i < count; ++i) {
        Utterance u;
        // Each frame needs 4 x kFeatureCount + 1 bytes, so frames is checked against the bytes
        // left before any array is sized. A corrupt count therefore fails instead of allocating a
        // huge vector, and the 64-bit product cannot overflow for an int32 count.
        if (!getString(r, u.id) || !getString(r, u.voice) || !getString(r, u.split) || !r.i32(u.frames) ||
            u.frames < 0 || static_cast<uint64_t>(u.frames) * (4 * kFeatureCount + 1) > r.remaining())
            return bad();
        u.features.resize(static_cast<size_t>(u.frames) * kFeatureCount);
        // These reads need no check, because the size test above guarantees the bytes are there.
        for (float& f : u.features) r.f32(f);
        u.labels.resize(static_cast<size_t>(u.frames));
        for (int8_t& l : u.labels) {
            uint8_t b = 0;
            r.u8(b);
            // Label bytes must be phone indices 0 to 40.
            if (b >= 41) return bad();
            l = static_cast<int8_t>(b);
        }
        utterances.push_back(std::move(u));
    }
    // Trailing bytes mean the count and the contents disagree, so the file is rejected as well.
    if (!r.atEnd()) return bad();
    return true;
}

}  // namespace lipsync::training
