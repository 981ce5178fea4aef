#pragma once
// The record of a custom view lives in its window's extra bytes (slot 0): made zero-filled
// on WM_CREATE, deleted on WM_NCDESTROY. Classes of such views reserve kViewRecordBytes.
#include "platform/win/User.h"

namespace voxbench::views {

inline constexpr int kViewRecordBytes = int(sizeof(void*));

template <class T>
T* ViewRecordOf(platform::win::HWND hwnd) {
    return hwnd ? reinterpret_cast<T*>(platform::win::GetWindowLongPtr(hwnd, 0)) : nullptr;
}

// Makes the record (value-initialised) and stores it; the old one, if any, is replaced.
template <class T>
T* CreateViewRecord(platform::win::HWND hwnd) {
    delete ViewRecordOf<T>(hwnd);
    T* record = new T{};
    platform::win::SetWindowLongPtr(hwnd, 0, reinterpret_cast<platform::win::LONG_PTR>(record));
    return record;
}

template <class T>
void FreeViewRecord(platform::win::HWND hwnd) {
    delete ViewRecordOf<T>(hwnd);
    platform::win::SetWindowLongPtr(hwnd, 0, 0);
}

}  // namespace voxbench::views
