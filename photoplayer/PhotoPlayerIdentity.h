#pragma once
// Who the photo-player control is: its class, type library and interfaces, the dispatch
// identifiers its hosts call and the events it fires.
#include "platform/dispatch/ServerRegistration.h"

namespace photoplayer {

using platform::dispatch::GuidFrom;

inline const platform::dispatch::CLSID kPhotoPlayerClsid = GuidFrom("{1CC506A7-1B8D-11D4-BDD5-0060977007E0}");
inline const platform::dispatch::GUID kPhotoPlayerLibid = GuidFrom("{8F0D3C51-6A2E-4B1D-9C77-3E5A2B6D4F10}");
inline const platform::dispatch::IID kPhotoPlayerDispatchIid = GuidFrom("{5B2E7A90-1C4D-4E8F-A3B6-7D9C0E1F2A34}");
inline const platform::dispatch::IID kPhotoPlayerEventsIid = GuidFrom("{C4A1E6F2-8B3D-4C5E-9F70-1A2B3C4D5E6F}");
inline constexpr const char* kPhotoPlayerProgId = "QVPHOTO.PhotoPlayerCtrl.1";

// Dispatch identifiers.
namespace dispid {
inline constexpr int kSetting1 = 1;
inline constexpr int kSetting2 = 2;
inline constexpr int kPause = 17;
inline constexpr int kStop = 14;
inline constexpr int kPlay = 16;
inline constexpr int kNewModel = 22;
inline constexpr int kLoadModel = 38;
inline constexpr int kLoadScript = 39;
inline constexpr int kSetting40 = 40;
inline constexpr int kSetting46 = 46;
inline constexpr int kModelReady = 52;
inline constexpr int kScriptReady = 53;
inline constexpr int kSetting55 = 55;
}  // namespace dispid

// Events.
namespace event {
inline constexpr int kRestart = 1;   // the script played to its end
inline constexpr int kStopped = 2;   // (long time) stopped by the host
inline constexpr int kPaused = 3;    // (long time)
inline constexpr int kPlaying = 7;   // (long time) playing started or resumed
inline constexpr int kProgress = 17; // (long code, long time in ms, string script, long 0)
}  // namespace event

// The codes of the progress event.
inline constexpr int kProgressPosition = 0;
inline constexpr int kProgressStarted = 1;
inline constexpr int kProgressStopped = 2;

platform::dispatch::TypeLibInfo PhotoPlayerTypeLib();
platform::dispatch::ClassInfo PhotoPlayerClass();

}  // namespace photoplayer
