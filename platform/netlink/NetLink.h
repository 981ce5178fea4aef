#pragma once
// NetLink, the web publishing library the file manager asks before it publishes a model and
// a script. This stand-in publishes nothing: it answers "not available" to every product
// and refuses every request, so the file manager takes the web editor instead.

#if defined(QV_NETLINK_BUILD)
#define QV_NETLINK_API __attribute__((visibility("default")))
#else
#define QV_NETLINK_API
#endif

extern "C" {

// 1 when web publishing is available for the product and version; the stand-in answers 0.
QV_NETLINK_API int vlInternetProductIntegration(const char* product, const char* version);
// Publishes the model and script (action 101); 0 on failure, which is every answer here.
QV_NETLINK_API int vlInternetApply(int action, const char* modelFile, const char* scriptFile);

}
