#pragma once
// The message box that tells the person their voice plays without sound because no sound
// device could be opened. A program with windows calls InstallSilentPlaybackHint on its
// window thread at start; the sound layer's notice (raised on whichever thread opened the
// stream) is posted to a hidden window of that thread, and the box comes up there, over
// the active window, at most once per process.
#include <string>
#include <string_view>

namespace platform::audio {

// What a person is told when no sound device can be opened, with what that means for the
// work at hand ("the voice plays without sound").
inline std::string NoSoundDeviceText(std::string_view consequence) {
    return "No sound device could be opened: " + std::string(consequence) +
           ".\n\nCheck that a sound card is connected and not in use by another program.";
}
inline const std::string kSilentPlaybackHintText = NoSoundDeviceText("the voice plays without sound");

// `caption` is the program's name as its windows show it; null or empty leaves the caption
// as it was, and a hint with none takes the title of the window it shows over. Calling it
// again keeps the first thread's hidden window.
void InstallSilentPlaybackHint(const char* caption = nullptr);
// Takes the notice away again (before the window thread ends).
void RemoveSilentPlaybackHint();

}  // namespace platform::audio
