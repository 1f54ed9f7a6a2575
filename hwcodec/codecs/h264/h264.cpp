/*
 * Probes the graphics hardware for H.264 and creates the concrete encoder and decoder behind the
 * abstract classes. Both IsSupported methods run the same probe, each call opening a session of
 * its own. Create does not probe, so it returns an object even where the probe would fail.
 */
#include "hwcodec/codecs/h264/h264.h"

#include "app/Logging.h"
#include "hwcodec/codecs/h264/linux/h264_decoder_impl.h"
#include "hwcodec/codecs/h264/linux/h264_encoder_impl.h"
#include "hwcodec/src/CodecConsole.h"

#include <mfxvideo.h>

bool isH264HardwareSupported()
{
    // The minor number comes first in mfxVersion, so this reads as 1.0.
    mfxVersion version{ { 0, 1 } };
    mfxSession session = nullptr;
    bool supported = false;
    if (MFXInit(MFX_IMPL_HARDWARE, &version, &session) != MFX_ERR_NONE) {
        hwcodec::consolePrint("Intel SDK NOT supported!!\n");
    } else {
        // A failed query leaves the version at 0.0, which is refused below.
        mfxVersion runtime{};
        MFXQueryVersion(session, &runtime);
        hwcodec::consolePrint("Intel SDK version %u.%u\n", unsigned(runtime.Major), unsigned(runtime.Minor));
        // So 1.6 is refused, while 1.7 and 2.0 pass.
        if ((runtime.Major == 1 && runtime.Minor < 7) || runtime.Major == 0) {
            hwcodec::consolePrint("Intel SDK version NOT supported!!\n");
        } else {
            hwcodec::consolePrint("Intel SDK supported\n");
            supported = true;
        }
    }
    // Reached on both paths, so a session whose version was refused is closed too.
    MFXClose(session);
    return supported;
}

std::unique_ptr<H264Encoder> H264Encoder::Create()
{
    LOG_INFO << "Creating H264EncoderImpl.";
    return std::make_unique<H264EncoderImpl>();
}

bool H264Encoder::IsSupported()
{
    return isH264HardwareSupported();
}

std::unique_ptr<H264Decoder> H264Decoder::Create()
{
    LOG_INFO << "Creating H264DecoderImpl.";
    return std::make_unique<H264DecoderImpl>();
}

bool H264Decoder::IsSupported()
{
    return isH264HardwareSupported();
}
