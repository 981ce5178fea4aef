#pragma once
// A small control for the automation layer's tests: a counter with a label, a ratio, a
// flag, a method that fires an event at once and one that fires it from its window's
// message queue, the event's name, and the stock properties.
#include "platform/dispatch/ControlBase.h"

namespace dispatchtest {

using namespace platform::dispatch;

inline const CLSID kTestControlClsid = GuidFrom("{1423EEDF-86DF-4F4D-BB2A-53ECD4FF4413}");
inline const GUID kTestControlLibid = GuidFrom("{285C61D3-9B7A-4C55-80C9-E18D4CC482A6}");
inline constexpr const char* kTestControlProgId = "QvTest.Counter.1";
inline constexpr DISPID kBumpedEvent = 1;

class TestControl : public ControlBase {
public:
    TestControl();
    static const DispatchTable& Table();
    static const DispatchTable& Events();

    int32_t count = 7;
    std::string label = "hello";
    float ratio = 0.5f;
    bool enabled = true;

protected:
    HRESULT InvokeMember(const DispatchMember& member, InvokeKind kind, std::vector<Variant>& args,
                         Variant* result) override;
    void DoPropExchange(PropExchange& px) override;
    platform::win::LRESULT WindowProc(platform::win::HWND hwnd, platform::win::UINT msg, platform::win::WPARAM w,
                                      platform::win::LPARAM l) override;
};

}  // namespace dispatchtest
