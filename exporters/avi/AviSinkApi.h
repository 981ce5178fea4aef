#pragma once
// What the AviSink library exports; everything else in it stays hidden.
#define AVISINK_API __attribute__((visibility("default")))
