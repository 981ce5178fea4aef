#pragma once
// Who the export control is: its class, type library, interfaces and property page, and
// what registering the library writes.
#include "platform/dispatch/ServerRegistration.h"

namespace exportcontrol {

using platform::dispatch::GuidFrom;

inline const platform::dispatch::GUID kQvPackLibid = GuidFrom("{67B96493-0356-4540-A739-50DA9061F603}");
inline const platform::dispatch::CLSID kQvPackClsid = GuidFrom("{93672F50-731D-4092-B590-E22241B9FDA8}");
inline const platform::dispatch::IID kQvPackDispatchIid = GuidFrom("{2ABBFB0C-3D5C-4BF4-94BC-35B96853714E}");
inline const platform::dispatch::IID kQvPackEventsIid = GuidFrom("{F280DD9D-9C54-405C-AC9F-799D61A8F582}");
inline const platform::dispatch::CLSID kQvPackPropPageClsid = GuidFrom("{26583022-8777-4D25-970E-47A2B67C7853}");
inline constexpr const char* kQvPackProgId = "QVPACK.QvPackCtrl.1";
inline constexpr const char* kQvPackPropPageProgId = "QVPACK.QvPackPropPage.1";
// Set client site first, inside-out, cannot link inside, recompose on resize.
inline constexpr uint32_t kQvPackMiscStatus = 0x20091;

platform::dispatch::TypeLibInfo QvPackTypeLib();
platform::dispatch::ClassInfo QvPackClass();
platform::dispatch::ClassInfo QvPackPropPageClass();

}  // namespace exportcontrol
