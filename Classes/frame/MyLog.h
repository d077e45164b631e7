#pragma once
// The trace hook: nearly every operation calls MyLog("in Class::method") on entry and
// MyLog("in Class::method end") on exit. It discards its arguments and prints nothing, so
// traces cost a call and never leak what they are given; lines meant to be read go
// through engine::log instead.

void MyLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
