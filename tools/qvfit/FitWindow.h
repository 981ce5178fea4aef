#pragma once
// The fitting editor's window: a photo, and three left clicks on it (the eye on the left of
// the picture, the other eye, the mouth centre) place the built-in face. The third click
// makes the model (its eyeballs from the photo's own eyes), writes it, records it as the
// last saved model in the reply file the main program reads, and tells the main program's
// communication window (code 0).
#include <string>
#include <vector>

#include "platform/win/WinTypes.h"

namespace qvfit {

inline constexpr const char* kWindowClass = "DovazozClass";

struct FitOptions {
    std::string photo;
    std::string model;  // where the model goes
};

class FitWindow {
public:
    explicit FitWindow(FitOptions options) : options_(std::move(options)) {}
    ~FitWindow();
    FitWindow(const FitWindow&) = delete;
    FitWindow& operator=(const FitWindow&) = delete;

    // Shows the photo at (x, y); false with a one-line reason when it cannot be read.
    bool Create(int x, int y, std::string* error);
    platform::win::HWND hwnd() const { return hwnd_; }
    // After the third click: whether the model was made, and why not.
    bool done() const { return done_; }
    bool succeeded() const { return succeeded_; }
    const std::string& error() const { return error_; }
    // Whether the main program got the news.
    bool replied() const { return replied_; }

    // A click in photo pixels (the window's procedure converts window points).
    void Landmark(double x, double y);

private:
    static platform::win::LRESULT Proc(platform::win::HWND, platform::win::UINT, platform::win::WPARAM,
                                       platform::win::LPARAM);
    void Paint();
    void Finish();

    FitOptions options_;
    platform::win::HWND hwnd_ = nullptr;
    platform::win::HBITMAP photo_ = nullptr;
    int width_ = 0, height_ = 0;
    double scale_ = 1.0;  // window pixels per photo pixel
    std::vector<double> points_;
    bool done_ = false, succeeded_ = false, replied_ = false;
    std::string error_;
};

// Records the model as the last one saved and sends code 0 to the main program's window;
// false when no main program answers.
bool ReplyModelSaved(const std::string& model);

}  // namespace qvfit
