#pragma once

// The codec's console: the facade, the pipelines, the readers and the utility routines report on
// standard output, not through the program's log. Narrow text throughout: a C stream takes one
// orientation for good, and the rest of the program writes narrow text to standard output.

#include <mfxdefs.h>

namespace hwcodec {

// printf-style, flushed at once.
void consolePrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
// "\nReturn on error: error code <status>,\t<source>\t<line>\n\n"
void printReturnOnError(mfxStatus status, const char* source, int line);

} // namespace hwcodec

// Returns a failed status (a negative one) after the error line; each .cpp names its own source.
#define HWCODEC_CHECK(expression)                                                                   \
    do {                                                                                            \
        const mfxStatus hwcodecStatus_ = (expression);                                              \
        if (hwcodecStatus_ < MFX_ERR_NONE) {                                                        \
            hwcodec::printReturnOnError(hwcodecStatus_, kSourceName, __LINE__);                     \
            return hwcodecStatus_;                                                                  \
        }                                                                                           \
    } while (0)
