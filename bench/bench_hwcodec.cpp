// The hardware codec's CPU paths: the byte ring and the H.264 frame reader on the Annex B stream
// of a 1280 x 720 clip made here with FFmpeg's x264 encoder, the raw-frame reader loading 720p
// frames into an NV12 surface, and the RTC layer's NV12 to RGB conversion of a 1280 x 720 frame.

#include "bench/BenchSupport.h"
#include "hwcodec/src/private/buffered_readers.h"
#include "hwcodec/src/sample_utils.h"
#include "tests/hwcodec/SoftwareH264.h"
#include "webrtc-sdk/src/hwdecode/SurfaceVaapi.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/log.h>
}

#include <cstring>
#include <ctime>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// A picture x264 cannot make much smaller, at 8 Mbit/s: a pattern that moves under noise (the
// noise runs on from frame to frame) and chroma that changes with each frame.
SoftwareH264::ClipSettings noisyClip()
{
    SoftwareH264::ClipSettings settings;
    settings.bitRate = 8000000;
    settings.paint = [noise = uint32_t(12345)](AVFrame* frame, int i) mutable {
        for (int y = 0; y < kHeight; ++y) {
            uint8_t* row = frame->data[0] + y * frame->linesize[0];
            for (int x = 0; x < kWidth; ++x) {
                noise = noise * 1664525u + 1013904223u;
                row[x] = uint8_t(((x + 3 * i) ^ y) + (noise >> 28));
            }
        }
        for (int plane = 1; plane < 3; ++plane)
            for (int y = 0; y < kHeight / 2; ++y)
                std::memset(frame->data[plane] + y * frame->linesize[plane], 128 + plane * i % 64, kWidth / 2);
    };
    return settings;
}

// The codec announces its rings on the standard output; while one lives, that goes nowhere, so
// that the figures stand alone.
class QuietOutput
{
public:
    QuietOutput()
    {
        std::fflush(stdout);
        m_saved = ::dup(STDOUT_FILENO);
        const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        ::dup2(nowhere, STDOUT_FILENO);
        ::close(nowhere);
    }
    ~QuietOutput()
    {
        std::fflush(stdout);
        ::dup2(m_saved, STDOUT_FILENO);
        ::close(m_saved);
    }
    QuietOutput(const QuietOutput&) = delete;
    QuietOutput& operator=(const QuietOutput&) = delete;

private:
    int m_saved = -1;
};

double megabytesPerSecond(size_t bytes, qint64 nanoseconds)
{
    return nanoseconds > 0 ? double(bytes) / 1e6 / (double(nanoseconds) / 1e9) : 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    av_log_set_level(AV_LOG_ERROR);

    const std::vector<SoftwareH264::Bytes> units = SoftwareH264::makeClip(kWidth, kHeight, 300, 60, noisyClip());
    if (units.empty()) {
        std::fprintf(stderr, "bench_hwcodec: no x264 encoder in this FFmpeg\n");
        return 1;
    }
    // The access units one after the other, and their sizes.
    QByteArray clip;
    std::vector<size_t> sizes;
    for (const SoftwareH264::Bytes& unit : units) {
        clip.append(reinterpret_cast<const char*>(unit.data()), int(unit.size()));
        sizes.push_back(unit.size());
    }
    BenchSupport::print("hwcodec.clip_size", double(clip.size()) / 1e6, "MB");
    const auto* bytes = reinterpret_cast<const uint8_t*>(clip.constData());
    constexpr int kRounds = 20;

    // The ring: each access unit written and read back.
    {
        hwcodec::CircularBuffer ring(hwcodec::CBufferBitstreamReader::kRingCapacity);
        std::vector<uint8_t> out(hwcodec::CBufferBitstreamReader::kRingCapacity);
        QElapsedTimer timer;
        timer.start();
        size_t moved = 0;
        for (int round = 0; round < kRounds; ++round) {
            size_t offset = 0;
            for (size_t size : sizes) {
                ring.Write(bytes + offset, uint32_t(size));
                moved += ring.Read(out.data(), uint32_t(size));
                offset += size;
            }
        }
        BenchSupport::print("hwcodec.ring_throughput", megabytesPerSecond(moved, timer.nsecsElapsed()), "MB/s");
    }

    // The H.264 frame reader: each access unit pushed, complete frames cut out and taken.
    {
        size_t frames = 0;
        size_t moved = 0;
        QElapsedTimer timer;
        {
            QuietOutput quiet;
            timer.start();
            for (int round = 0; round < kRounds; ++round) {
                hwcodec::CH264BufferedFrameReader reader;
                reader.Init();
                mfxBitstream input{};
                hwcodec::InitBitstream(&input, 1024 * 1024);
                size_t offset = 0;
                for (size_t size : sizes) {
                    reader.PushData(bytes + offset, mfxU32(size), offset);
                    offset += size;
                    while (reader.ReadFrame(&input) == MFX_ERR_NONE && input.DataLength) {
                        moved += input.DataLength;
                        input.DataOffset += input.DataLength;
                        input.DataLength = 0;
                        ++frames;
                    }
                }
                hwcodec::FreeBitstream(&input);
            }
        }
        const qint64 elapsed = timer.nsecsElapsed();
        BenchSupport::print("hwcodec.h264_reader_throughput", megabytesPerSecond(moved, elapsed), "MB/s");
        BenchSupport::print("hwcodec.h264_reader_per_frame", double(elapsed) / 1e3 / double(frames ? frames : 1), "us");
    }

    // The raw-frame reader: 720p I420 frames loaded into an NV12 surface.
    {
        const mfxU32 pitch = 1280;
        std::vector<uint8_t> frameBytes(size_t(kWidth) * kHeight * 3 / 2, 77);
        std::vector<uint8_t> surfaceBytes(size_t(pitch) * kHeight * 3 / 2);
        mfxFrameSurface1 surface{};
        surface.Info.FourCC = MFX_FOURCC_NV12;
        surface.Info.Width = kWidth;
        surface.Info.Height = kHeight;
        surface.Info.CropW = kWidth;
        surface.Info.CropH = kHeight;
        surface.Data.PitchLow = mfxU16(pitch);
        surface.Data.Y = surfaceBytes.data();
        surface.Data.UV = surfaceBytes.data() + size_t(pitch) * kHeight;
        constexpr int kFrames = 300;
        QElapsedTimer timer;
        {
            QuietOutput quiet;
            hwcodec::CBufferedYUVReader reader;
            reader.Init(MFX_FOURCC_YV12, 1);
            timer.start();
            for (int i = 0; i < kFrames; ++i) {
                reader.PushData(frameBytes.data(), mfxU32(frameBytes.size()), false);
                bool key = false;
                reader.LoadFrame(&surface, key);
            }
        }
        BenchSupport::print("hwcodec.yuv_reader_720p_frame", double(timer.nsecsElapsed()) / 1e6 / kFrames, "ms");
    }

    // NV12 to RGB24 of one 1280 x 720 frame.
    {
        std::vector<uint8_t> nv12(size_t(kWidth) * kHeight * 3 / 2);
        for (size_t i = 0; i < nv12.size(); ++i)
            nv12[i] = uint8_t(i * 31 + (i >> 11));
        std::vector<uint8_t> rgb(size_t(kWidth) * kHeight * 3);
        // Wall time, and the thread's processor time, which other work on the machine does not
        // inflate.
        QVector<double> times;
        QVector<double> processor;
        for (int i = 0; i < 200; ++i) {
            timespec before{};
            timespec after{};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &before);
            QElapsedTimer timer;
            timer.start();
            kvrtc::convertNV12ToRGB24(nv12.data(), kWidth, kHeight, rgb.data());
            times.append(double(timer.nsecsElapsed()) / 1e6);
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &after);
            processor.append(double(after.tv_sec - before.tv_sec) * 1e3 + double(after.tv_nsec - before.tv_nsec) / 1e6);
        }
        BenchSupport::print("hwcodec.nv12_to_rgb_720p_median", BenchSupport::percentile(times, 0.5), "ms");
        BenchSupport::print("hwcodec.nv12_to_rgb_720p_p95", BenchSupport::percentile(times, 0.95), "ms");
        BenchSupport::print("hwcodec.nv12_to_rgb_720p_cpu_median", BenchSupport::percentile(processor, 0.5), "ms");
    }
    return 0;
}
