#pragma once
// Marks the classes the messenger module exports (its page and the page's call-back
// interface); everything else in the module stays hidden.
#if defined(QVZO_MESSENGER_BUILD)
#define QVZO_MESSENGER_API __attribute__((visibility("default")))
#else
#define QVZO_MESSENGER_API
#endif
