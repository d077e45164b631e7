/*
 * Swallows trace calls; the cast merely marks the parameter as used.
 */
#include "frame/MyLog.h"

void MyLog(const char* format, ...) {
    (void)format;
}
