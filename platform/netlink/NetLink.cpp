/*
 * Both entry points ignore their arguments and return 0.
 */
#include "platform/netlink/NetLink.h"

extern "C" {

int vlInternetProductIntegration(const char*, const char*) { return 0; }

int vlInternetApply(int, const char*, const char*) { return 0; }

}
