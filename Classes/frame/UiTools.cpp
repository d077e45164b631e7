#include "UiTools.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <new>

std::string UiTools::StringFormat(const char* format, ...) {
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kFormatBufferSize]);
    if (!buffer || !format) return "";
    va_list args;
    va_start(args, format);
    int written = std::vsnprintf(buffer.get(), kFormatBufferSize, format, args);
    va_end(args);
    if (written < 0) return "";
    // vsnprintf stops one byte short of the buffer's end, leaving room for the terminator.
    std::size_t length = std::min(static_cast<std::size_t>(written), kFormatBufferSize - 1);
    return std::string(buffer.get(), length);
}
