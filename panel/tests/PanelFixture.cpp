/*
 * Implements the helpers that build test panels. PanelFolder writes bitmaps, JPEG pictures,
 * content files and text into a private temporary folder. Rec and ContentWith build content
 * records that name the "bg" and "face" bitmaps, and WriteStandardBitmaps writes those two
 * bitmaps. PanelTest::SetUp installs a headless presenter, makes the folder the data root and
 * records message boxes; TearDown undoes these in reverse order.
 */
#include "panel/tests/PanelFixture.h"

#include "platform/image/ImageLibrary.h"
#include "platform/io/FileIO.h"
#include "platform/io/UserFolders.h"
#include "platform/win/Bmp.h"
#include "platform/win/Dialog.h"
#include "platform/win/Gdi.h"
#include "platform/win/Presenter.h"
#include "platform/win/headless/HeadlessPresenter.h"

namespace paneltest {

using namespace platform::win;

// Packs a COLORREF as opaque ARGB with red in bits 16 to 23, the order Surface pixels use.
static uint32_t Argb(COLORREF c) {
    return 0xFF000000u | (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
}

PanelFolder::PanelFolder() {
    std::string error;
    // A folder that cannot be created fails the test without stopping the constructor.
    if (!dir_.Create("panel-test-", {}, &error)) ADD_FAILURE() << error;
}

PanelFolder::~PanelFolder() = default;

void PanelFolder::WriteBmp(const std::string& name, int w, int h, const PixelFn& pixel) const {
    Surface s(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) s.at(x, y) = Argb(pixel(x, y));
    std::string error;
    // Writes the surface as a 24-bit BMP; a write that fails stops the calling helper.
    ASSERT_TRUE(WriteBmpFile(file(name), s, 24, &error)) << error;
}

void PanelFolder::WriteJpg(const std::string& name, int w, int h, COLORREF colour) const {
    std::vector<uint8_t> rgb(size_t(w) * size_t(h) * 3);
    // Every pixel gets the same colour, as R, G, B triples.
    for (size_t i = 0; i < rgb.size(); i += 3) {
        rgb[i] = GetRValue(colour);
        rgb[i + 1] = GetGValue(colour);
        rgb[i + 2] = GetBValue(colour);
    }
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(platform::image::EncodePicture(rgb.data(), w, h, "RGB", platform::image::PictureFormat::Jpeg, bytes,
                                               &error, 95))
        << error;
    WriteBytes(name, bytes);
}

void PanelFolder::WriteCnt(const std::string& name, const panel::ContentFileImage& image) const {
    WriteBytes(name, panel::EncodeContentFile(image));
}

void PanelFolder::WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::string error;
    ASSERT_TRUE(platform::io::WriteFileAtomically(file(name), bytes, &error)) << error;
}

void PanelFolder::WriteText(const std::string& name, const std::string& text) const {
    WriteBytes(name, std::vector<uint8_t>(text.begin(), text.end()));
}

panel::CNTCHILDREC Rec(const std::string& name, int x, int y, int w, int h, int faceX, int faceY, int frames) {
    // The same rectangle serves as both the response and the image rectangle. Values are cut to
    // int16_t.
    const panel::CntRect16 r{int16_t(x), int16_t(y), int16_t(w), int16_t(h)};
    return panel::MakeChildRecord(name, r, r, int16_t(faceX), int16_t(faceY), int16_t(frames));
}

panel::ContentFileImage ContentWith(std::vector<panel::CNTCHILDREC> records) {
    panel::ContentFileImage image;
    panel::SetNameField(image.background, "bg", '\0');
    panel::SetNameField(image.face, "face", '\0');
    image.records = std::move(records);
    return image;
}

COLORREF FaceColour(int x, int y) {
    // Cells are kCellSize square, four to a row; (15,5), for example, is cell 1, which gives
    // RGB(3, 101, 200).
    const int cell = (y / kCellSize) * 4 + x / kCellSize;
    return RGB(cell * 3 % 256, 100 + cell % 100, 200);
}

void WriteStandardBitmaps(const PanelFolder& folder, const std::string& ext) {
    folder.WriteBmp("bg." + ext, 100, 80, [](int x, int y) {
        // The white pixel at (0,0) and the white 10x10 corner from (90,70) differ from the grey
        // that fills the rest.
        if (x == 0 && y == 0) return RGB(255, 255, 255);
        if (x >= 90 && y >= 70) return RGB(255, 255, 255);  // a transparent corner
        return RGB(128, 128, 128);
    });
    folder.WriteBmp("face." + ext, 40, 200, FaceColour);
}

void PanelTest::SetUp() {
    SetPresenter(std::make_unique<HeadlessPresenter>(640, 480));
    platform::io::SetDataRoot(folder.path());
    // Records each box as "caption|text" and answers it with 1, so no test waits on a dialog.
    SetMessageBoxResponder([this](const MessageBoxRecord& r) {
        boxes.push_back(r.caption + "|" + r.text);
        return 1;
    });
}

void PanelTest::TearDown() {
    SetMessageBoxResponder(nullptr);
    platform::io::SetDataRoot({});
    SetPresenter(nullptr);
}

}  // namespace paneltest
