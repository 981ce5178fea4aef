#pragma once
// The window classes of the editor: the editor window and the playback-notify window
// (RegisterEditorClasses), the views, the toolbar back and its buttons
// (RegisterViewClasses). Each registers once per process; both answer whether the
// classes exist afterwards.
namespace voxbench::window {

inline constexpr const char* kEditorClass = "YKWaveEditor";
inline constexpr const char* kPlaybackNotifyClass = "YKWavePlay";

bool RegisterEditorClasses();
bool RegisterViewClasses();
// Both, in that order (what the library does once at start).
bool RegisterAllEditorClasses();

}  // namespace voxbench::window
