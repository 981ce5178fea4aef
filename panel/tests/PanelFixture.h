#pragma once
// Small panels made by the tests themselves: bitmaps and content files in a private folder
// that is also the data root (so per-user caches stay inside it).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "panel/content/ContentFileImage.h"
#include "platform/io/TempDir.h"
#include "platform/win/WinTypes.h"

namespace paneltest {

using PixelFn = std::function<platform::win::COLORREF(int x, int y)>;

class PanelFolder {
public:
    PanelFolder();
    ~PanelFolder();
    const std::string& path() const { return dir_.path(); }
    std::string file(const std::string& name) const { return dir_.file(name); }
    void WriteBmp(const std::string& name, int w, int h, const PixelFn& pixel) const;
    void WriteJpg(const std::string& name, int w, int h, platform::win::COLORREF colour) const;
    void WriteCnt(const std::string& name, const panel::ContentFileImage& image) const;
    void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) const;
    void WriteText(const std::string& name, const std::string& text) const;

private:
    platform::io::PrivateTempDir dir_;
};

// A content naming "bg" and "face" with the given records.
panel::ContentFileImage ContentWith(std::vector<panel::CNTCHILDREC> records);
panel::CNTCHILDREC Rec(const std::string& name, int x, int y, int w, int h, int faceX = 0, int faceY = 0,
                       int frames = 0);

// Background 100x80: grey with a white corner pixel (the transparent colour) and a white
// frame column at x = 0; face strip 40x200 of cells whose colour encodes their index.
void WriteStandardBitmaps(const PanelFolder& folder, const std::string& ext = "bmp");
platform::win::COLORREF FaceColour(int x, int y);
inline constexpr int kCellSize = 10;

// Headless presenter and a clean message box responder for each test.
class PanelTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::vector<std::string> boxes;  // "caption|text" of every message box shown
    PanelFolder folder;
};

}  // namespace paneltest
