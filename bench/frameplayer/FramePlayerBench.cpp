// The frame player's costs and timing, on the sample frame f1 (256 x 280) of the staged
// data (QV_FRAME_DATA, default: the build's staged frame folder):
//  - one framed head frame: the head posed and drawn at a key, put into the frame under
//    the mask, the title drawn and the picture copied to the window (one core);
//  - voice and picture: a voice script with a key every 40 ms played in real time through
//    the null sound output; each new picture's lag behind the voice clock (the time since
//    the voice started minus the key it shows) is reported as max_lag_ms and mean_lag_ms;
//  - the window region of the messenger's frame-area shape "2_m.bmp".
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <unistd.h>
#include <vector>

#include "frameplayer/StillPlayer.h"
#include "panel/draw/PictureFiles.h"
#include "panel/region/BitmapRegion.h"
#include "platform/wave/WaveFormat.h"
#include "platform/win/Gdi.h"
#include "platform/win/User.h"
#include "scriptfile/ScriptFile.h"

namespace {

namespace win = platform::win;
using Clock = std::chrono::steady_clock;

std::string Data(const std::string& relative) {
    const char* root = std::getenv("QV_STAGED_DATA");
    return std::string(root ? root : QV_STAGED_DATA_DEFAULT) + "/" + relative;
}

frameplayer::STILLPLAYERINFO FrameF1() {
    frameplayer::STILLPLAYERINFO info;
    const std::string folder = Data("frame/classic");
    info.content = folder + "/f1.cnt";
    info.region = folder + "/f1.rgn";
    info.mask = folder + "/f1_m.jpg";
    info.fontName = "DejaVu Sans";
    return info;
}

// A voice script of `seconds` of a gliding tone with a key every 40 ms (mouths opening and
// closing), written to a private file.
std::string MakeVoiceScript(int seconds) {
    const int rate = 22050;
    std::vector<int16_t> pcm(size_t(rate) * size_t(seconds));
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = int16_t(9000 * std::sin(2 * M_PI * (150 + 100 * std::sin(double(i) * 1e-4)) * double(i) / rate));
    const WAVEFORMATEX f = platform::wave::MakePcmFormat(rate, 16, 1);
    CScriptFile script;
    script.SetText("", 0);
    script.EncodeVoice(&f, reinterpret_cast<const char*>(pcm.data()), unsigned(pcm.size() * 2), 1, 0);
    const int count = seconds * 1000 / 40;
    std::vector<TPSKEY> keys(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        keys[size_t(i)].time = 40 * i;
        keys[size_t(i)].mouthHeight = uint8_t(i % 2 ? 200 : 20);
        keys[size_t(i)].mouthWidth = 128;
        keys[size_t(i)].mouthPresent = 1;
    }
    script.SetKeyCount(count);
    std::copy(keys.begin(), keys.end(), script.Keys());
    const std::string path = (std::filesystem::temp_directory_path() / ("frame-bench-" + std::to_string(::getpid()) + ".tps")).string();
    script.Write(path.c_str(), 0);
    return path;
}

void PumpAll() {
    win::MSG m;
    while (win::PeekMessage(&m, nullptr, 0, 0, win::PM_REMOVE)) {
        win::TranslateMessage(&m);
        win::DispatchMessage(&m);
    }
}

void BM_FramedHeadFrame(benchmark::State& state) {
    const frameplayer::STILLPLAYERINFO info = FrameF1();
    frameplayer::CStillPlayer player(&info, nullptr);
    if (!player.Create(nullptr, 0) || !player.LoadTJM(Data("models/astronaut.tjm").c_str(), 1)) {
        state.SkipWithError(("no frame: " + player.LastError()).c_str());
        return;
    }
    const std::string script = MakeVoiceScript(2);
    player.LoadTPS(script.c_str(), 1);
    player.Show(win::SW_SHOW);
    frameplayer::PixelPlane frame;
    int t = 0;
    for (auto _ : state) {
        player.RenderFrameAt(t, frame);
        t = (t + 40) % 2000;
    }
    std::filesystem::remove(script);
}
BENCHMARK(BM_FramedHeadFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_VoiceAndPicture(benchmark::State& state) {
    setenv("QV_AUDIO", "null", 1);
    const frameplayer::STILLPLAYERINFO info = FrameF1();
    const std::string script = MakeVoiceScript(3);
    double maxLag = 0, sumLag = 0;
    int64_t pictures = 0;
    for (auto _ : state) {
        struct Player final : frameplayer::CStillPlayer {
            using CStillPlayer::CStillPlayer;
            int OnPlay() override {
                if (start == Clock::time_point{}) start = Clock::now();
                return 1;
            }
            Clock::time_point start{};
        } player(&info, nullptr);
        if (!player.Create(nullptr, 0) || !player.LoadTJM(Data("models/astronaut.tjm").c_str(), 1) ||
            !player.LoadTPS(script.c_str(), 1)) {
            state.SkipWithError(("no frame: " + player.LastError()).c_str());
            break;
        }
        player.Show(win::SW_SHOW);
        player.Play();
        std::vector<uint32_t> last = player.Composed().pixels;
        const auto until = Clock::now() + std::chrono::seconds(5);
        while (!player.ReachedEnd() && Clock::now() < until) {
            PumpAll();
            if (player.start != Clock::time_point{} && player.Composed().pixels != last) {
                last = player.Composed().pixels;
                const double since = std::chrono::duration<double, std::milli>(Clock::now() - player.start).count();
                const double lag = std::fabs(since - player.GetPosition());
                maxLag = std::max(maxLag, lag);
                sumLag += lag;
                ++pictures;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        player.Stop();
    }
    std::filesystem::remove(script);
    state.counters["max_lag_ms"] = maxLag;
    state.counters["mean_lag_ms"] = pictures ? sumLag / double(pictures) : 0;
    state.counters["pictures"] = double(pictures);
}
BENCHMARK(BM_VoiceAndPicture)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FrameAreaRegion(benchmark::State& state) {
    const std::string folder = Data("content");
    win::HBITMAP bitmap = panel::LoadBitmapFile(folder, "2_m.bmp");
    if (!bitmap) {
        state.SkipWithError("no content/2_m.bmp");
        return;
    }
    for (auto _ : state) {
        win::HRGN region = panel::BitmapToRegion(nullptr, bitmap, win::RGB(0, 0, 0), -1);
        benchmark::DoNotOptimize(region);
        win::DeleteObject(region);
    }
    win::DeleteObject(bitmap);
}
BENCHMARK(BM_FrameAreaRegion)->Unit(benchmark::kMillisecond);

}  // namespace
