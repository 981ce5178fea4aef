#pragma once
// What the WmvSink library exports; everything else in it stays hidden.
#define WMVSINK_API __attribute__((visibility("default")))
