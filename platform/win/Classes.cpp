// The predefined window classes: the dialog class and the basic controls.
#include <mutex>

#include "platform/win/Internal.h"

namespace platform::win::detail {

void RegisterControlClasses();  // Controls*.cpp
void RegisterDialogClass();     // Dialog.cpp

void EnsurePredefinedClasses() {
    static std::once_flag once;
    std::call_once(once, [] { InitPredefinedClasses(); });
}

void InitPredefinedClasses() {}

}  // namespace platform::win::detail
