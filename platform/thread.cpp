/*
 * Cuts the name to 15 bytes and a terminator, as pthread_setname_np rejects longer ones; null
 * changes nothing.
 */
#include "platform/thread.h"

#include <pthread.h>

#include <cstring>

namespace platform {

void SetCurrentThreadName(const char* name) {
    if (!name) return;
    char shortName[16];  // the kernel keeps 15 characters
    std::strncpy(shortName, name, sizeof shortName - 1);
    shortName[sizeof shortName - 1] = '\0';
    pthread_setname_np(pthread_self(), shortName);
}

}  // namespace platform
