#pragma once
// What the RmSink library exports; everything else in it stays hidden.
#define RMSINK_API __attribute__((visibility("default")))
