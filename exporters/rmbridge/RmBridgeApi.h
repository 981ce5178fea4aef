#pragma once
// What the RmBridge library exports; everything else in it stays hidden.
#define RMBRIDGE_API __attribute__((visibility("default")))
