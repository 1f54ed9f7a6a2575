/*
 * Wraps one native session description, an SDP message with its type, and answers questions about
 * its media sections. create() parses text and fromNative() copies an existing description; both
 * hand the result to the private constructor, and from then on the object owns it. The section
 * queries go through media(), which turns an index out of range into null, and the helpers at the
 * top read that null as "attribute absent". fitsACall() and isEncrypted() build on these queries
 * and can give the reason for a refusal. addMsid() changes the held description in place, so a
 * later toString() or copyNative() includes the added line.
 */
#include "webrtc-sdk/src/sessiondescription.h"

#include <cstring>

namespace kvrtc {

namespace {

// The match is exact and case-sensitive, so "Offer" is unknown. On false *type stays unset and
// must not be read.
bool typeOf(const std::string& text, GstWebRTCSDPType* type)
{
    static const struct
    {
        const char* name;
        GstWebRTCSDPType type;
    } kTypes[] = { { "offer", GST_WEBRTC_SDP_TYPE_OFFER },
                   { "answer", GST_WEBRTC_SDP_TYPE_ANSWER },
                   { "pranswer", GST_WEBRTC_SDP_TYPE_PRANSWER },
                   { "rollback", GST_WEBRTC_SDP_TYPE_ROLLBACK } };
    for (const auto& known : kTypes) {
        if (text == known.name) {
            *type = known.type;
            return true;
        }
    }
    return false;
}

// Null stands for a missing section as well as a missing attribute. The text belongs to the
// section, so callers copy it into a std::string before handing it on.
const char* attribute(const GstSDPMedia* media, const char* key)
{
    return media ? gst_sdp_media_get_attribute_val(media, key) : nullptr;
}

// Also a flag without a value ("a=bundle-only", "a=recvonly").
bool hasAttribute(const GstSDPMedia* media, const char* key)
{
    for (guint i = 0; media && i < gst_sdp_media_attributes_len(media); ++i) {
        const GstSDPAttribute* line = gst_sdp_media_get_attribute(media, i);
        if (line->key && std::strcmp(line->key, key) == 0)
            return true;
    }
    return false;
}

// Splits at the first space: "s1 t1" gives stream "s1" and track "t1", and "s1" alone gives an
// empty track. An empty value or one that starts with a space has no stream id; it returns false
// and leaves both outputs untouched.
bool splitMsid(const std::string& value, std::string* stream, std::string* track)
{
    const size_t space = value.find(' ');
    if (value.empty() || space == 0)
        return false;
    *stream = value.substr(0, space);
    *track = space == std::string::npos ? std::string() : value.substr(space + 1);
    return true;
}

} // namespace

// Takes ownership without copying. The pointer must not be null, since the methods dereference it
// unchecked.
SessionDescription::SessionDescription(GstWebRTCSessionDescription* description)
    : m_description(description)
{
}

// This frees the SDP message too, so pointers obtained from sdp() and media() end with the object.
SessionDescription::~SessionDescription()
{
    gst_webrtc_session_description_free(m_description);
}

std::unique_ptr<SessionDescription> SessionDescription::create(const std::string& type, const std::string& sdp, std::string* error)
{
    GstWebRTCSDPType sdpType;
    if (!typeOf(type, &sdpType)) {
        if (error)
            *error = "unknown description type \"" + type + "\"";
        return nullptr;
    }
    GstSDPMessage* message = nullptr;
    gst_sdp_message_new(&message);
    // The parser's OK is not enough: a message without a "v=" line or without a media section is
    // refused too. Until a description takes it over, the message belongs to this function, so the
    // failure path frees it.
    if (gst_sdp_message_parse_buffer(reinterpret_cast<const guint8*>(sdp.data()), guint(sdp.size()), message) != GST_SDP_OK
        || !gst_sdp_message_get_version(message) || gst_sdp_message_medias_len(message) == 0) {
        gst_sdp_message_free(message);
        if (error)
            *error = "the description does not parse";
        return nullptr;
    }
    // The native description takes over the message, which is why success does not free it.
    return std::unique_ptr<SessionDescription>(new SessionDescription(gst_webrtc_session_description_new(sdpType, message)));
}

std::unique_ptr<SessionDescription> SessionDescription::fromNative(const GstWebRTCSessionDescription* description)
{
    if (!description)
        return nullptr;
    // The argument stays the caller's; this object frees only its own copy.
    return std::unique_ptr<SessionDescription>(new SessionDescription(gst_webrtc_session_description_copy(description)));
}

std::string SessionDescription::type() const
{
    return gst_webrtc_sdp_type_to_string(m_description->type);
}

std::string SessionDescription::toString() const
{
    // The text is written anew from the parsed message, so it need not equal the parsed input byte
    // for byte. GStreamer allocates it, hence the g_free after the copy.
    gchar* text = gst_sdp_message_as_text(m_description->sdp);
    std::string result = text ? text : "";
    g_free(text);
    return result;
}

GstWebRTCSessionDescription* SessionDescription::copyNative() const
{
    return gst_webrtc_session_description_copy(m_description);
}

unsigned SessionDescription::mediaCount() const
{
    return gst_sdp_message_medias_len(m_description->sdp);
}

// The bounds check that the other section queries rely on: they pass any index and handle the
// null. The section lives inside this description and must not be freed by the caller.
const GstSDPMedia* SessionDescription::media(unsigned index) const
{
    return index < mediaCount() ? gst_sdp_message_get_media(m_description->sdp, index) : nullptr;
}

std::string SessionDescription::kind(unsigned index) const
{
    const GstSDPMedia* section = media(index);
    const char* name = section ? gst_sdp_media_get_media(section) : nullptr;
    return name ? name : "";
}

std::string SessionDescription::mid(unsigned index) const
{
    const char* value = attribute(media(index), "mid");
    return value ? value : "";
}

// mid() returns an empty string for a section without one, so an empty search would match such a
// section; the check makes it -1 instead. With duplicate mids the lowest index wins.
int SessionDescription::indexOfMid(const std::string& mid) const
{
    for (unsigned i = 0; i < mediaCount(); ++i) {
        if (!mid.empty() && this->mid(i) == mid)
            return int(i);
    }
    return -1;
}

bool SessionDescription::msid(unsigned index, std::string* stream, std::string* track) const
{
    const GstSDPMedia* section = media(index);
    if (!section)
        return false;
    // An "a=msid" line settles the answer even when it does not split; the ssrc lines are read
    // only when there is none.
    if (const char* value = attribute(section, "msid"))
        return splitMsid(value, stream, track);
    // The older form: "a=ssrc:<ssrc> msid:<stream> <track>".
    for (guint i = 0; i < gst_sdp_media_attributes_len(section); ++i) {
        const GstSDPAttribute* line = gst_sdp_media_get_attribute(section, i);
        if (!line->key || std::strcmp(line->key, "ssrc") != 0 || !line->value)
            continue;
        const std::string value = line->value;
        // The value is "<ssrc> msid:<stream> <track>", and the marker with its leading space is 6
        // characters long. For "1234 msid:s1 t1" it is found at 4, so the split gets the text from
        // 10 on, "s1 t1". Other ssrc lines, such as a cname, are passed over.
        const size_t found = value.find(" msid:");
        if (found != std::string::npos)
            return splitMsid(value.substr(found + 6), stream, track);
    }
    return false;
}

// An index out of range counts as rejected. Port 9 is in use, port 0 is refused, and port 0 with
// "bundle-only" is in use again.
bool SessionDescription::rejected(unsigned index) const
{
    const GstSDPMedia* section = media(index);
    // Port 0 with "bundle-only" is a section carried on the bundle's transport, not a refusal.
    return !section || (gst_sdp_media_get_port(section) == 0 && !hasAttribute(section, "bundle-only"));
}

bool SessionDescription::sends(unsigned index) const
{
    const GstSDPMedia* section = media(index);
    if (!section || rejected(index))
        return false;
    // SDP's default direction is sendrecv, so a section without a direction line counts as
    // sending; only these two flags rule it out.
    const bool receiveOnly = hasAttribute(section, "recvonly") || hasAttribute(section, "inactive");
    return !receiveOnly;
}

void SessionDescription::addMsid(unsigned index, const std::string& stream, const std::string& track)
{
    const GstSDPMedia* section = media(index);
    if (!section || hasAttribute(section, "msid"))
        return;
    // media() hands out a const pointer, but the section is part of the message this object owns,
    // so writing through it changes only this description and not copies made earlier.
    gst_sdp_media_add_attribute(const_cast<GstSDPMedia*>(section), "msid", (stream + " " + track).c_str());
}

bool SessionDescription::fitsACall(std::string* why) const
{
    const unsigned sections = mediaCount();
    unsigned audio = 0;
    unsigned video = 0;
    unsigned data = 0;
    // Rejected sections are counted as well: a second video section breaks the limit even with
    // port 0.
    for (unsigned i = 0; i < sections; ++i) {
        const std::string name = kind(i);
        if (name == "audio")
            ++audio;
        else if (name == "video")
            ++video;
        else if (name == "application")
            ++data;
        else {
            if (why)
                *why = "the section " + std::to_string(i) + " is of the kind \"" + name + "\", which a call does not use";
            return false;
        }
    }
    // Audio, video, video ends with video at 2 and is refused as 3 media sections (1 audio, 2
    // video, 0 data).
    if (audio > 1 || video > 1 || data > 1) {
        if (why)
            *why = "the description has " + std::to_string(sections) + " media sections (" + std::to_string(audio) + " audio, "
                   + std::to_string(video) + " video, " + std::to_string(data)
                   + " data); a call has at most one audio, one video and one data section";
        return false;
    }
    return true;
}

bool SessionDescription::isEncrypted(std::string* why) const
{
    // A fingerprint at session level holds for all sections, so they then need none of their own.
    const bool sessionFingerprint = gst_sdp_message_get_attribute_val(m_description->sdp, "fingerprint") != nullptr;
    for (unsigned i = 0; i < mediaCount(); ++i) {
        // A refused section carries nothing and is skipped; a "bundle-only" one is not refused and
        // is checked like the rest.
        if (rejected(i))
            continue;
        const GstSDPMedia* section = media(i);
        const std::string protocol = gst_sdp_media_get_proto(section) ? gst_sdp_media_get_proto(section) : "";
        const std::string name = kind(i);
        const bool secureMedia = protocol == "UDP/TLS/RTP/SAVPF" || protocol == "TCP/TLS/RTP/SAVPF";
        const bool secureData = protocol == "UDP/DTLS/SCTP" || protocol == "TCP/DTLS/SCTP" || protocol == "DTLS/SCTP";
        // The protocol has to suit the kind: an application section needs one of the SCTP profiles
        // and any other kind one of the RTP profiles. Audio over "RTP/AVP" fails here, and so does
        // audio over "UDP/DTLS/SCTP".
        if ((name == "application" && !secureData) || (name != "application" && !secureMedia)) {
            if (why)
                *why = "the " + name + " section " + std::to_string(i) + " is not encrypted (" + protocol + ")";
            return false;
        }
        if (!sessionFingerprint && !hasAttribute(section, "fingerprint")) {
            if (why)
                *why = "the " + name + " section " + std::to_string(i) + " has no certificate fingerprint";
            return false;
        }
    }
    return true;
}

} // namespace kvrtc
