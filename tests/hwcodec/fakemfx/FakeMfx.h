#pragma once

// A Media SDK dispatcher of our own for tests: it exports the MFX entry points the codec uses,
// named and shaped as the real ones, and is loaded in place of the real libmfx (it is built as
// libmfx.so.1, so a test linked with it, or a program started with its folder first on the
// library path, gets it). Its behaviour is scripted per test; what the codec did is recorded.
// Without a script it is a runtime of API 1.35 on hardware whose decoder and encoder work.
// FAKEMFX_VERSION ("1.6") and FAKEMFX_INIT (a status) in the environment set the script of a
// process that cannot be scripted otherwise.

#include <mfxvideo.h>

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace fakemfx {

struct Script {
    mfxStatus initStatus = MFX_ERR_NONE;
    mfxVersion version{ { 35, 1 } };
    mfxIMPL implementation = MFX_IMPL_HARDWARE;
    mfxStatus queryVersionStatus = MFX_ERR_NONE;

    // Decoder: the stream's picture, as a header with a sequence parameter set reports it.
    mfxU16 width = 1920;
    mfxU16 height = 1088;
    mfxU16 cropWidth = 1920;
    mfxU16 cropHeight = 1080;
    mfxU16 decodeSurfaces = 4;
    mfxStatus decodeInitStatus = MFX_ERR_NONE;
    // Results of the next decode calls that carry data, in order, before the frame is taken.
    std::deque<mfxStatus> decodeResults;
    // A frame holding four bytes of this value in a row is refused as corrupt, however often it
    // is offered (0: none is).
    mfxU8 corruptFill = 0;
    // Results of the next synchronisations.
    std::deque<mfxStatus> syncResults;

    // Encoder.
    mfxU16 encodeSurfaces = 2;
    mfxU16 bufferSizeInKB = 64;
    mfxStatus encodeInitStatus = MFX_ERR_NONE;
    mfxStatus resetStatus = MFX_ERR_NONE;
    std::deque<mfxStatus> encodeResults;
    // Bytes of the slice payload of each encoded frame.
    mfxU32 payloadSize = 100;
    // The encoder keeps every surface it is given locked, as if it never finished with them.
    bool holdSurfaces = false;
    // When set, the next encoded frame is exactly these bytes.
    std::vector<mfxU8> nextAccessUnit;
    // The sequence parameter set ahead of every key frame (NAL header included).
    std::vector<mfxU8> sequenceParameterSet{ 0x67, 0x42, 0xe0, 0x1f, 0x8d, 0x68, 0x05, 0x00 };
};

struct Record {
    // The session-level calls in the order they came (MFXInit, MFXClose, the decoder's and
    // encoder's Init and Close) and what a test device adds to them ("device reset", ...).
    std::vector<std::string> calls;
    std::vector<mfxIMPL> initImplementations;
    int openSessions = 0;
    int closes = 0;
    mfxHandleType handleType = mfxHandleType(0);
    mfxHDL handle = nullptr;

    int decodeInits = 0;
    // The bytes of every frame the decoder took, in order, and its time stamp.
    std::vector<std::vector<mfxU8>> decodedFrames;
    std::vector<mfxU64> decodedTimeStamps;
    std::vector<mfxFrameSurface1*> workSurfaces;
    std::vector<mfxU32> syncWaits;

    int encodeInits = 0;
    mfxVideoParam encodeParams{};
    mfxExtCodingOption codingOption{};
    bool hasCodingOption2 = false;
    std::vector<mfxU16> resetKbps;
    // The frame type asked for with every encode call, and the NV12 picture each one read
    // (crop area, packed).
    std::vector<mfxU16> requestedFrameTypes;
    std::vector<std::vector<mfxU8>> encodedPictures;
};

Script& script();
Record& record();
// Held by every entry point while it reads the script and writes the record: the codecs of two
// hubs in one test process call in from their own threads. A test reading the record while
// codecs run takes it too.
std::recursive_mutex& lock();
// A fresh script and record.
void reset();
// Appends to the record's calls, under the lock.
void note(const char* call);

} // namespace fakemfx
