#pragma once
// What the MovSink library exports; everything else in it stays hidden.
#define MOVSINK_API __attribute__((visibility("default")))
