#pragma once
// What the HrmSink library exports; everything else in it stays hidden.
#define HRMSINK_API __attribute__((visibility("default")))
