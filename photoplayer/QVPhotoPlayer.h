#pragma once
// The hosts' side of the photo-player control: creates it by class identifier as a
// visible child over a window's client area and calls it by dispatch identifier.
#include <string>

#include "platform/dispatch/Interfaces.h"

namespace photoplayer {

class QVPhotoPlayer {
public:
    QVPhotoPlayer() = default;
    ~QVPhotoPlayer();
    QVPhotoPlayer(const QVPhotoPlayer&) = delete;
    QVPhotoPlayer& operator=(const QVPhotoPlayer&) = delete;

    // Creates the registered control in `parent`'s client area; false with a one-line
    // reason in `error` (may be null).
    bool Create(platform::win::HWND parent, std::string* error = nullptr);
    // Takes a control made elsewhere (its reference), and puts its window in `parent`.
    bool Attach(platform::dispatch::IControlObject* control, platform::win::HWND parent);
    void Release();
    bool IsCreated() const { return control_ != nullptr; }
    platform::win::HWND Window() const;
    platform::dispatch::IControlObject* Control() const { return control_; }

    // Events go to `sink` until Release.
    bool Advise(platform::dispatch::IEventSink* sink);

    void SetBorderStyle(long value);
    void SetSetting1(long value);
    void SetSetting2(long value);
    void SetSetting40(long value);
    void SetSetting46(short value);
    void SetSetting55(short value);
    void LoadModel(const std::string& path);
    void LoadScript(const std::string& path);
    void Play(long start);
    void Pause();
    void Stop();
    void NewModel();
    long ModelLoaded();
    long ScriptLoaded();

private:
    void Put(int id, const platform::dispatch::Variant& value);
    platform::dispatch::Variant Call(int id, std::span<const platform::dispatch::Variant> args,
                                     platform::dispatch::InvokeKind kind);

    platform::dispatch::IControlObject* control_ = nullptr;
    uint32_t cookie_ = 0;
};

}  // namespace photoplayer
