#pragma once
// Marks the entry points a control library exports (everything else stays hidden).
#define QV_DISPATCH_EXPORT extern "C" __attribute__((visibility("default")))
