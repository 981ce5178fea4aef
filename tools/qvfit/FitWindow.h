#pragma once
// The fitting editor's window: a photo, and three left clicks on it (the eye on the left of
// the picture, the other eye, the mouth centre) place the built-in face. The third click
// finds the eye openings and lip lines around them and shows their points, which the user
// can drag; Enter makes the model from them (its eyeballs from the photo's own eyes), writes
// it, records it as the last saved model in the reply file the main program reads, and tells
// the main program's communication window (code 0). Esc (or the window's close button)
// leaves without a model, asking first once points are placed. A face small on the screen
// is zoomed to after the third click, so that the points found on it can be told apart.
#include <optional>
#include <string>
#include <vector>

#include "platform/win/WinTypes.h"
#include "tools/facerender/FaceFeatures.h"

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

    // Shows the photo with its top left at (x, y) on the screen; false with a one-line reason
    // when it cannot be read.
    bool Create(int x, int y, std::string* error);
    platform::win::HWND hwnd() const { return hwnd_; }
    // The view: window pixels per photo pixel, and the photo point at the window's top left.
    double scale() const { return scale_; }
    facerig::Point origin() const { return origin_; }
    // After Esc or the close button, answered Yes where points were placed.
    bool cancelled() const { return cancelled_; }
    // After Enter (or the third click, when no features can be found): whether the model
    // was made, and why not.
    bool done() const { return done_; }
    bool succeeded() const { return succeeded_; }
    const std::string& error() const { return error_; }
    // Whether the main program got the news.
    bool replied() const { return replied_; }

    // A click in photo pixels (the window's procedure converts window points).
    void Landmark(double x, double y);
    // Esc or the close button: leaves, asking first when points were placed.
    void Leave();
    // The openings found after the third click, as the user has dragged them.
    const std::optional<facerig::FaceFeatures>& features() const { return features_; }
    // Makes and writes the model from the landmarks and the features (Enter).
    void Save();

private:
    static platform::win::LRESULT Proc(platform::win::HWND, platform::win::UINT, platform::win::WPARAM,
                                       platform::win::LPARAM);
    void Paint();
    void Press(double x, double y);
    void Drag(double x, double y);
    facerig::Point ToPhoto(platform::win::LPARAM windowPoint) const;
    // Zooms to the face of the three landmarks when its eyes are too close together on the
    // screen for the points around them.
    void ZoomToFace();
    // Every point of the features, for painting and picking.
    std::vector<facerig::Point*> FeaturePoints();

    FitOptions options_;
    platform::win::HWND hwnd_ = nullptr;
    platform::win::HBITMAP photo_ = nullptr;
    int width_ = 0, height_ = 0;
    int viewWidth_ = 0, viewHeight_ = 0;  // the photo's part of the window
    double scale_ = 1.0;                  // window pixels per photo pixel
    facerig::Point origin_{0, 0};         // the photo point at the window's top left
    std::vector<double> points_;
    std::optional<facerig::FaceFeatures> features_;
    facerig::Point* dragged_ = nullptr;
    facerig::Point* partner_ = nullptr;  // the other lip's point where the lips meet
    bool done_ = false, succeeded_ = false, replied_ = false, cancelled_ = false;
    std::string error_;
};

// Records the model as the last one saved and sends code 0 to the main program's window;
// false when no main program answers.
bool ReplyModelSaved(const std::string& model);

}  // namespace qvfit
