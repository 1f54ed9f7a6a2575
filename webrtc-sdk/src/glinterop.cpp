/*
 * Hands out one shared object, built on the first call.
 */
#include "webrtc-sdk/src/glinterop.h"

namespace kvrtc {

GLInterop* GLInterop::instance()
{
    static GLInterop interop;
    return &interop;
}

} // namespace kvrtc
