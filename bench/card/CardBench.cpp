// The card's archive and its encoders: an e-card of a 400 x 300 card (page, background,
// tune, nine buttons, loading picture, two effect pictures) written as MHT, the export
// control's part left out; base64 and quoted-printable over 16 MB.
#include "modules/card/mht/CardArchive.h"
#include "modules/card/page/tests/CardPageFake.h"

#include "platform/io/TempDir.h"
#include "platform/mail/MimeMessage.h"
#include "platform/mail/QuotedPrintable.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

// Returns n bytes from a fixed-seed mt19937, each the low 8 bits of one draw. Every run therefore
// gets identical, incompressible content of the given size.
std::string Noise(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string out(n, '\0');
    for (char& c : out) c = char(rng());
    return out;
}

// Page-like text: printable lines with a few bytes that need encoding.
std::string PageText(size_t n) {
    // Builds lines of 20 to 139 characters, each ending in CRLF. For each character, a draw of r =
    // 0 gives '=', r = 1 gives byte 0xE9, and anything else gives 'a' + r % 26 (r = 27 gives 'b').
    // About 2% of characters need encoding. The result may overshoot n by up to one line.
    std::mt19937 rng(7);
    std::string out;
    out.reserve(n);
    while (out.size() < n) {
        const size_t line = 20 + rng() % 120;
        for (size_t i = 0; i < line; ++i) {
            const unsigned r = rng() % 100;
            out += r == 0 ? '=' : r == 1 ? char(0xE9) : char('a' + r % 26);
        }
        out += "\r\n";
    }
    return out;
}

// The files, the generator and the archive are all set up once. Each iteration only rewrites
// card.mht at the same path; a failure marks the run as an error.
void BM_MhtOfACard(benchmark::State& state) {
    platform::io::PrivateTempDir dir;
    dir.Create("cardbench-");
    cardtest::FakeCardPage page(dir.path());
    // Header text with the MIME header and the opening of the first, quoted-printable HTML part.
    cardtest::Put(dir.path() + "/header.ini",
                  "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=\"----=_NextPart_Parlamo\"\r\n\r\n"
                  "------=_NextPart_Parlamo\r\nContent-Type: text/html\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n");
    cardtest::Put(page.in.backgroundPath, Noise(60000, 1));  // a 400 x 300 JPEG's size
    cardtest::Put(page.in.musicPath, Noise(4000, 2));
    // About 150000 bytes of page text go before the closing tokens, so the page part dominates the
    // quoted-printable work.
    cardtest::Put(page.in.templatePath, "<html><body>" + PageText(150000) + "%BG %PYI %LD</body></html>");
    page.ChooseEffect(dir.path() + "/effect", 2);
    cardtest::MakeFolders(dir.file("temp"));
    cardtest::CopyingExporter exporter;
    card::page::CardPageGenerator generator(page, &exporter, dir.file("temp"));
    card::mht::CardArchive archive(page, generator, &exporter);
    for (auto _ : state)
        if (!archive.MakeMhtFile(dir.file("card.mht"))) state.SkipWithError("no archive");
}
BENCHMARK(BM_MhtOfACard)->Unit(benchmark::kMillisecond);

void BM_Base64Lines(benchmark::State& state) {
    // 16 << 20 = 16 MiB of random bytes, which is the worst case for neither encoder in particular
    // and gives a fixed size for the byte rate.
    const std::string data = Noise(16 << 20, 3);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            platform::mail::Base64Lines(reinterpret_cast<const uint8_t*>(data.data()), data.size()));
    // Bytes are counted on the input side, so the rate is input bytes encoded per second.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}
BENCHMARK(BM_Base64Lines)->Unit(benchmark::kMillisecond);

void BM_QuotedPrintable(benchmark::State& state) {
    // Mostly plain letters with CRLF line ends; only the '=' and 0xE9 bytes, about 2% of
    // characters, must be escaped.
    const std::string text = PageText(16 << 20);
    for (auto _ : state) benchmark::DoNotOptimize(platform::mail::QuotedPrintable(text));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_QuotedPrintable)->Unit(benchmark::kMillisecond);

}  // namespace
