#pragma once
// Keeps every presented top-level window image in memory; captures for tests and for
// batch runs without a display.
#include <atomic>
#include <map>
#include <string>
#include <memory>
#include <mutex>

#include "platform/win/Presenter.h"

namespace platform::win {

class HeadlessPresenter : public Presenter {
public:
    HeadlessPresenter(int width = 1024, int height = 768, int bitsPerPixel = 32);
    const char* name() const override { return "headless"; }
    SIZE screenSize() const override { return {width_, height_}; }
    int bitsPerPixel() const override { return bpp_; }
    // A new screen mode; top-level windows hear of it (WM_DISPLAYCHANGE).
    void setScreen(int width, int height, int bitsPerPixel);
    // What the pointer shows (SetCursor), for tests and batch runs.
    void setCursor(const CursorShape* shape) override;
    std::string cursorName() const;
    int flashCount(HWND hwnd) const;
    void windowFlashed(HWND hwnd, bool on) override;
    void windowDestroyed(HWND) override;
    void present(HWND, const Surface&) override;

    // The last image presented for a window (empty when none).
    std::unique_ptr<Surface> lastImage(HWND hwnd) const;
    int presentCount() const;

private:
    std::atomic<int> width_, height_, bpp_;
    std::string cursor_;
    std::map<HWND, int> flashes_;
    mutable std::mutex m_;
    std::map<HWND, std::unique_ptr<Surface>> images_;
    int presents_ = 0;
};

}  // namespace platform::win
