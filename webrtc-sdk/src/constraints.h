#pragma once

#include "webrtc-sdk/src/mediaconstants.h"

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace kvrtc {

class MediaDescription;
struct PeerDescription;

// Media and connection options as mandatory and optional key/value pairs. The first value given
// for a key wins; what each key means to GStreamer is in gstmapping.h.
class Constraints
{
public:
    using Constraint = std::pair<std::string, std::string>;
    using List = std::vector<Constraint>;

    Constraints() = default;
    virtual ~Constraints() = default;

    virtual const List& GetMandatory() const { return m_mandatory; }
    virtual const List& GetOptional() const { return m_optional; }

    // Flag 0 files the pair as mandatory, 1 as optional; any other flag adds nothing.
    void add(const ConstraintEntry& entry);
    void add(int flag, const std::string& key, const std::string& value);

    // The value of the first pair with this key in the list; false when there is none.
    static bool FindFirst(const List& list, const std::string& key, std::string* value);
    // Mandatory first, then optional.
    bool find(const std::string& key, std::string* value) const;

private:
    List m_mandatory;
    List m_optional;
};

// The process-wide capture-constraint store: screen, camera and audio sets. The camera set is
// replaced whenever a camera mode is chosen; readers get a shared copy, so a replacement never
// frees a set that a reader still holds.
class CaptureConstraints
{
public:
    static CaptureConstraints* instance();

    std::shared_ptr<const Constraints> screen() const;
    std::shared_ptr<const Constraints> camera() const;
    std::shared_ptr<const Constraints> audio() const;

    // The camera set becomes "maxFrameRate", "minWidth", "minHeight", "maxWidth", "maxHeight" of
    // the capability, all mandatory.
    void setCameraCapability(const VideoCaptureCapability& capability);

    CaptureConstraints();

private:
    mutable std::mutex m_mutex;
    std::shared_ptr<const Constraints> m_screen;
    std::shared_ptr<const Constraints> m_camera;
    std::shared_ptr<const Constraints> m_audio;
};

// The constraints a call gives one peer: the common entries, then the audio-only group when the
// peer sends audio and neither camera nor screen, else the video group.
std::unique_ptr<Constraints> callConstraints(const PeerDescription& peer);

} // namespace kvrtc
