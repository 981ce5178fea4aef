#pragma once
// What the page framework library exports: it is built with hidden symbols, and only what
// carries this mark is seen by the main program and the modules.
#if defined(QVZO_PROCBASE_BUILD)
#define QVZO_API __attribute__((visibility("default")))
#else
#define QVZO_API
#endif
