#pragma once
// The device profile file "device/qvdevice.ini": a user's own full profile (config
// folder, with a DeviceCount) is read first, else the install folder's, so fixes to the
// shipped devices reach every user. The user's file otherwise holds only the preferred
// device, never a copy of the shipped one.
#include <string>

namespace exportcontrol {

// The profile to read; empty when there is none.
std::string GetDeviceIniPath();
// Writes "MyDevice" = device into section "Main" of the user's file; false with the reason.
bool SaveMyDevice(int device, std::string* error = nullptr);
// The preferred device: the user's saved one, else the profile's "MyDevice" (0 without).
int GetMyDevice(const std::string& profile);

}  // namespace exportcontrol
