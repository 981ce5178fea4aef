#pragma once
// The device profile file "device/qvdevice.ini": the user's copy (config folder) is read
// first, else the install folder's. The preferred device is written into the user's copy,
// which is made from the install folder's on the first write.
#include <string>

namespace exportcontrol {

// The profile to read; empty when there is none.
std::string GetDeviceIniPath();
// Writes "Mydevice" = device into section "Main" of the user's copy; false with the reason.
bool SaveMyDevice(int device, std::string* error = nullptr);

}  // namespace exportcontrol
