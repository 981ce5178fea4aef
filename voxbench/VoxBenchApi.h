#pragma once
// What the voice editor library exports; everything else in it stays hidden.
#define VOXBENCH_API __attribute__((visibility("default")))
