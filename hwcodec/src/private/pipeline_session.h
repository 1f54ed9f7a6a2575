#pragma once

// What the decode and encode pipelines set up alike over the Media SDK: the session, the device on
// its adapter and the VA allocator of its video-memory frames.

#include "hwcodec/src/allocators/va_allocator.h"
#include "hwcodec/src/va_device.h"

#include <mfxvideo.h>

#include <memory>

namespace hwcodec {

// Opens a session: the hardware implementation with useHWLib (unsupported when there is none),
// else the software one. Which one it uses and its API version go to the codec console, each line
// led by role ("Decoded", "Encoded"). A session that failed to open is closed and left null.
mfxStatus OpenPipelineSession(bool useHWLib, const char* role, mfxSession* session, mfxVersion* version);

// A device from factory on the adapter of session's implementation, made for views.
mfxStatus CreatePipelineDevice(const DeviceFactory& factory, mfxSession session, mfxU16 views,
                               std::unique_ptr<CHWDevice>* device);

// The session's frames allocated in video memory through a VA allocator over device.
mfxStatus SetUpVaAllocator(mfxSession session, CHWDevice* device, std::unique_ptr<VaFrameAllocator>* allocator,
                           std::unique_ptr<VaAllocatorParams>* params);

} // namespace hwcodec
