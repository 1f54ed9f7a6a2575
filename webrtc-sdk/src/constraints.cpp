/*
 * Builds the key/value option sets that describe media capture and a call, and looks values up in
 * them. Small tables of pairs become ConstraintEntry lists through entries(), and
 * Constraints::add() files each into the mandatory or the optional list by its flag.
 * CaptureConstraints holds three finished sets behind one mutex and hands out shared pointers to
 * const, so a set is complete before a reader sees it and is replaced whole instead of edited.
 * callConstraints() shares nothing with that store: it builds a fresh set, owned by the caller,
 * from the tracks the peer has.
 */
#include "webrtc-sdk/src/constraints.h"

#include "webrtc-sdk/src/mediadescription.h"

namespace kvrtc {

namespace {

// The set is filled while still mutable and leaves as a pointer to const, so nobody can add to it
// once it is shared.
std::shared_ptr<const Constraints> fromEntries(const std::vector<ConstraintEntry>& entries)
{
    auto constraints = std::make_shared<Constraints>();
    for (const ConstraintEntry& entry : entries)
        constraints->add(entry);
    return constraints;
}

// The flag of each pair comes from mediaConstraint(), not from the tables here, so a pair's place
// in the table says nothing about whether it is mandatory.
std::vector<ConstraintEntry> entries(std::initializer_list<std::pair<const char*, const char*>> pairs)
{
    std::vector<ConstraintEntry> result;
    for (const auto& pair : pairs)
        result.push_back(mediaConstraint(pair.first, pair.second));
    return result;
}

} // namespace

void Constraints::add(const ConstraintEntry& entry)
{
    add(entry.type, entry.key, entry.value);
}

void Constraints::add(int flag, const std::string& key, const std::string& value)
{
    // An unknown flag gives a null list, and the pair is then dropped without any report.
    List* list = flag == Mandatory ? &m_mandatory : flag == Optional ? &m_optional : nullptr;
    // Duplicates are checked within the chosen list alone. Adding "minWidth" 640 and then 1280 as
    // mandatory keeps 640, while the same key may still stand once in the optional list, where
    // find() reaches it only if the mandatory list lacks it.
    if (list && !FindFirst(*list, key, nullptr))
        list->emplace_back(key, value);
}

// A null value pointer turns the search into a plain existence test, as add() uses it. On a miss
// the caller's string is left untouched, so a default put there beforehand survives.
bool Constraints::FindFirst(const List& list, const std::string& key, std::string* value)
{
    for (const Constraint& constraint : list) {
        if (constraint.first == key) {
            if (value)
                *value = constraint.second;
            return true;
        }
    }
    return false;
}

bool Constraints::find(const std::string& key, std::string* value) const
{
    return FindFirst(GetMandatory(), key, value) || FindFirst(GetOptional(), key, value);
}

CaptureConstraints* CaptureConstraints::instance()
{
    // A function-local static is built on first use, and C++ makes that safe when several threads
    // arrive at once.
    static CaptureConstraints store;
    return &store;
}

CaptureConstraints::CaptureConstraints()
    : m_screen(fromEntries(kScreenCaptureLimits))
    , m_camera(fromEntries(kCameraCaptureLimits))
    , m_audio(fromEntries(entries({ { "intelligibilityEnhancer", "true" },
                                    { "googEchoCancellation", "true" },
                                    { "googEchoCancellation2", "true" },
                                    { "googAutoGainControl", "true" },
                                    { "googAutoGainControl2", "true" },
                                    { "googNoiseSuppression", "true" },
                                    { "googNoiseSuppression2", "true" },
                                    { "googHighpassFilter", "true" },
                                    { "googAudioMirroring", "false" } })))
{
}

std::shared_ptr<const Constraints> CaptureConstraints::screen() const
{
    // The lock covers the copy of the pointer itself: copying a shared_ptr while another thread
    // assigns to it is a data race. The set behind it needs no lock, since it no longer changes.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_screen;
}

std::shared_ptr<const Constraints> CaptureConstraints::camera() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_camera;
}

std::shared_ptr<const Constraints> CaptureConstraints::audio() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_audio;
}

// Minimum and maximum are set to the same number, which pins the size: 1280x720 at 30 gives
// minWidth and maxWidth 1280, minHeight and maxHeight 720, maxFrameRate 30. The frame rate has an
// upper bound only. The new set is built before the lock is taken, so readers wait just for the
// pointer swap.
void CaptureConstraints::setCameraCapability(const VideoCaptureCapability& capability)
{
    auto camera = std::make_shared<Constraints>();
    camera->add(Mandatory, "maxFrameRate", std::to_string(capability.maxFPS));
    camera->add(Mandatory, "minWidth", std::to_string(capability.width));
    camera->add(Mandatory, "minHeight", std::to_string(capability.height));
    camera->add(Mandatory, "maxWidth", std::to_string(capability.width));
    camera->add(Mandatory, "maxHeight", std::to_string(capability.height));
    std::lock_guard<std::mutex> lock(m_mutex);
    m_camera = std::move(camera);
}

std::unique_ptr<Constraints> callConstraints(const PeerDescription& peer)
{
    auto constraints = std::make_unique<Constraints>();
    for (const ConstraintEntry& entry : entries({ { "googCpuOveruseDetection", "true" },
                                                  { "googCpuOveruseEncodeUsage", "true" },
                                                  { "googCpuUnderuseThreshold", "55" },
                                                  { "googCpuOveruseThreshold", "85" },
                                                  { "googSkipEncodingUnusedStreams", "true" },
                                                  { "googScreencastMinBitrate", "400" },
                                                  { "googHighBitrate", "true" },
                                                  { "googVeryHighBitrate", "true" },
                                                  { "googHighStartBitrate", "true" },
                                                  { "googNumUnsignalledRecvStreams", "10" } }))
        constraints->add(entry);
    // A peer without any track is not audio-only and falls into the video group, as does one that
    // sends audio together with a screen.
    const bool audioOnly = peer.audioTrack().kind != TrackNone && peer.cameraTrack().kind == TrackNone
                           && peer.screenTrack().kind == TrackNone;
    const auto group = audioOnly ? entries({ { "OfferToReceiveVideo", "false" },
                                             { "OfferToReceiveAudio", "true" },
                                             { "RtpDataChannels", "true" },
                                             { "DtlsSrtpKeyAgreement", "false" } })
                                 : entries({ { "OfferToReceiveVideo", "true" },
                                             { "OfferToReceiveAudio", "true" },
                                             { "internalSctpDataChannels", "true" },
                                             { "kEnableDtlsSrtp", "true" },
                                             { "DtlsSrtpKeyAgreement", "true" } });
    // The common entries and the two groups share no key, so their order does not matter now. A
    // key put in both, under the same flag, would keep its common value.
    for (const ConstraintEntry& entry : group)
        constraints->add(entry);
    return constraints;
}

} // namespace kvrtc
