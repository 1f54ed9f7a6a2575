/*
 * Formats the codec's messages onto standard output and flushes after each one, so that a line
 * does not linger in the stream's buffer.
 */
#include "hwcodec/src/CodecConsole.h"

#include <cstdarg>
#include <cstdio>

namespace hwcodec {

void consolePrint(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stdout, format, arguments);
    va_end(arguments);
    std::fflush(stdout);
}

void printReturnOnError(mfxStatus status, const char* source, int line)
{
    consolePrint("\nReturn on error: error code %d,\t%s\t%d\n\n", int(status), source, line);
}

} // namespace hwcodec
