// The predefined window classes: the dialog class and the basic controls.
#include <mutex>

#include "platform/win/Internal.h"

namespace platform::win::detail {

void RegisterControlClasses();  // Controls*.cpp
void RegisterDialogClass();     // Dialog.cpp

namespace {
thread_local bool t_registering = false;
}

void EnsurePredefinedClasses() {
    if (t_registering) return;  // registering the predefined classes themselves
    static std::once_flag once;
    std::call_once(once, [] {
        t_registering = true;
        InitPredefinedClasses();
        t_registering = false;
    });
}

void InitPredefinedClasses() {
    RegisterDialogClass();
    RegisterControlClasses();
}

}  // namespace platform::win::detail
