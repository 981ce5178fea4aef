#pragma once
// The open dialog for pictures: the window layer's file dialog with a preview panel below
// the file list (the fitting editor's resource library, template 199), where the chosen
// picture shows scaled into a square box with its file size and dimensions. Decoding runs
// on the preview decoder's thread; the dialog's thread only paints.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "modules/common/ImagePreviewDecoder.h"
#include "platform/win/CommonDialogs.h"

namespace modules {

class CImageFileDialog {
public:
    // Items of the preview panel and its texts (resource library strings).
    static constexpr int kPanelTemplate = 199;
    static constexpr int kBoxItem = 1115, kSizeItem = 1117, kDimensionsItem = 1118;
    static constexpr int kSizeText = 61247, kDimensionsText = 61248, kNoPreviewText = 61249;
    static constexpr int kPreviewWindowId = 100;
    // What the dialog always runs with: explorer style, file and path must exist,
    // overwrite prompt, read-only box hidden, the hook.
    static constexpr platform::win::DWORD kFlags = 0x81826;
    // The colour of the box without a picture.
    static constexpr platform::win::COLORREF kEmptyColour = 0x203C40;

    // filter: the module's form ("Image File(*.jpg; *.bmp)|*.jpg; *.bmp||").
    CImageFileDialog(const std::string& filter, platform::win::HWND owner, const std::string& folder);
    ~CImageFileDialog();
    CImageFileDialog(const CImageFileDialog&) = delete;
    CImageFileDialog& operator=(const CImageFileDialog&) = delete;

    // Runs the dialog: IDOK with a chosen file, IDCANCEL otherwise.
    platform::win::INT_PTR DoModal();
    std::string GetPathName() const { return path_; }

    // The resource library folder: "editor/fitres" of the install folder, or empty.
    static std::string ResourceFolder();

    // ---- while the dialog runs (its thread) --------------------------------------------------
    platform::win::HWND previewWindow() const { return preview_; }
    platform::win::HWND panel() const { return panel_; }
    // The texts of the size and dimensions items.
    std::string SizeText() const;
    std::string DimensionsText() const;
    // The preview window's place in the panel.
    platform::win::RECT PreviewRect() const;
    bool HasPicture() const { return picture_ != nullptr; }
    int decodedCount() const { return decoder_ ? decoder_->decodedCount() : 0; }

private:
    static platform::win::LRESULT HookProc(platform::win::HWND panel, platform::win::UINT msg, platform::win::WPARAM w,
                                           platform::win::LPARAM l);
    static platform::win::LRESULT PreviewProc(platform::win::HWND h, platform::win::UINT msg, platform::win::WPARAM w,
                                              platform::win::LPARAM l);
    void OnPanelInit(platform::win::HWND panel);
    void OnInitDone();
    void OnSelectionChange();
    void OnDecoded();
    void ShowPicture(std::unique_ptr<PreviewPicture> picture);
    void ShowEmpty();
    void Centre(int width, int height);
    void EndPreview();
    std::string Text(int id) const;

    std::string filter_;
    platform::win::HWND owner_;
    std::string folder_;
    std::string path_;
    platform::win::HINSTANCE library_ = nullptr;

    platform::win::HWND panel_ = nullptr;
    platform::win::HWND preview_ = nullptr;
    int panelWidth_ = 0;  // the panel's client width as its template made it
    int boxSide_ = 0;
    platform::win::POINT centre_{};
    std::unique_ptr<ImagePreviewDecoder> decoder_;
    std::unique_ptr<PreviewPicture> picture_;
    std::vector<uint8_t> dib_;  // the picture as a 24-bit bottom-up device-independent bitmap
    int dibWidth_ = 0, dibHeight_ = 0;  // its size: the picture's, or less when the screen allowed no more

    // Handed over from the decoder thread.
    std::mutex mutex_;
    bool arrived_ = false;
    std::unique_ptr<PreviewPicture> arrival_;
};

}  // namespace modules
