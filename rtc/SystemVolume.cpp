/*
 * Turns PulseAudio's asynchronous requests into blocking calls that read or change the default
 * playback device. Each operation opens a PulseSession, connects, looks up the default sink and,
 * for a change, addresses that sink by its index. The library's callbacks write into objects on
 * the caller's stack and run only while the session turns its own loop, so no locking is needed.
 * One deadline, started with the session, covers all these steps together. The session's error
 * text is copied to m_error at the end, which also clears the text of an earlier failure.
 */
#include "rtc/SystemVolume.h"

#include <QDeadlineTimer>
#include <QtGlobal>

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>
#include <pulse/volume.h>

#include <string>

namespace {

// The server's name for whichever sink is the default at the moment of the request.
const char kDefaultSink[] = "@DEFAULT_SINK@";

// Adding 50 before the division rounds to the nearest step. With PA_VOLUME_NORM at 65536, 33 gives
// 2162738 / 100 = 21627, which toPercent() turns back into 33.
pa_volume_t fromPercent(int percent)
{
    return pa_volume_t((quint64(qBound(0, percent, 100)) * PA_VOLUME_NORM + 50) / 100);
}

// Rounded as pactl rounds, so that the program and the system's tools show the same figure.
int toPercent(pa_volume_t volume)
{
    // Widened first, since 32 bits would overflow for volumes above 42949672. There is no upper
    // bound: an amplified sink at 98304 gives 150.
    return int((quint64(volume) * 100 + PA_VOLUME_NORM / 2) / PA_VOLUME_NORM);
}

// A copy of what the callers need, because the library's own pa_sink_info is valid only during the
// callback.
struct SinkRecord {
    bool found = false;
    uint32_t index = PA_INVALID_INDEX;
    std::string name;
    pa_cvolume volume {};
    pa_channel_map channels {};
    bool mute = false;
};

void onSinkInfo(pa_context*, const pa_sink_info* info, int eol, void* userdata)
{
    auto* record = static_cast<SinkRecord*>(userdata);
    // The callback runs once per entry and once more with eol set and no info, at the end of the
    // list or on an error. Only the first entry is kept.
    if (eol != 0 || !info || record->found)
        return;
    record->found = true;
    record->index = info->index;
    record->name = info->name ? info->name : "";
    record->volume = info->volume;
    record->channels = info->channel_map;
    record->mute = info->mute != 0;
}

void onSuccess(pa_context*, int success, void* userdata)
{
    *static_cast<int*>(userdata) = success ? 1 : 0;
}

// One connection to the server, driven by a main loop of its own on the calling thread until
// the deadline; closed with the object.
class PulseSession
{
public:
    explicit PulseSession(int timeoutMs)
        : m_timeoutMs(timeoutMs)
        , m_deadline(timeoutMs)
        , m_loop(pa_mainloop_new())
        , m_context(m_loop ? pa_context_new(pa_mainloop_get_api(m_loop), "Tessary Workspace") : nullptr)
    {
    }

    ~PulseSession()
    {
        // The context goes before the loop, since it works through the loop's API. Either may be
        // null when its creation failed.
        if (m_context) {
            pa_context_disconnect(m_context);
            pa_context_unref(m_context);
        }
        if (m_loop)
            pa_mainloop_free(m_loop);
    }

    // A copy would release the same context and loop twice.
    PulseSession(const PulseSession&) = delete;
    PulseSession& operator=(const PulseSession&) = delete;

    QString error;

    bool connect()
    {
        if (!m_context) {
            error = QStringLiteral("cannot create a PulseAudio client");
            return false;
        }
        // No autospawn: a machine without a sound server gets an answer, not a server of ours.
        if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            return _failed("no PulseAudio server");
        // The connect call only starts the connection; turning the loop carries it through its
        // states. A failed or terminated state is not "good" and ends the wait, as does the
        // deadline.
        for (;;) {
            const pa_context_state_t state = pa_context_get_state(m_context);
            if (state == PA_CONTEXT_READY)
                return true;
            if (!PA_CONTEXT_IS_GOOD(state))
                return _failed("no PulseAudio server");
            if (!_iterate())
                return false;
        }
    }

    bool defaultSink(SinkRecord* sink)
    {
        if (!_wait(pa_context_get_sink_info_by_name(m_context, kDefaultSink, onSinkInfo, sink)))
            return false;
        // A request can complete without having delivered a sink, so its completion alone proves
        // nothing.
        if (!sink->found)
            return _failed("the server has no default playback device");
        return true;
    }

    // Runs a request that answers with success or failure: request(context, callback, userdata).
    template<typename Request>
    bool change(Request request, const char* what)
    {
        // Anything but 1 counts as refused, so a request that ends without calling onSuccess() is
        // a failure too.
        int success = -1;
        if (!_wait(request(m_context, onSuccess, &success)))
            return false;
        if (success != 1)
            return _failed(what);
        return true;
    }

private:
    // Returns false in every case, so that a failing step can set the error and leave in one
    // statement.
    bool _failed(const char* what)
    {
        const int code = m_context ? pa_context_errno(m_context) : PA_ERR_UNKNOWN;
        error = QString::fromUtf8(what);
        if (code != PA_OK)
            error += QStringLiteral(" (") + QString::fromUtf8(pa_strerror(code)) + QLatin1Char(')');
        return false;
    }

    bool _iterate()
    {
        const qint64 left = m_deadline.remainingTime();
        if (left <= 0) {
            error = QStringLiteral("the PulseAudio server gave no answer within %1 ms").arg(m_timeoutMs);
            return false;
        }
        // The poll takes microseconds, so 250 ms left become 250000. One turn may bring no answer
        // at all; callers check their state again and call once more.
        if (pa_mainloop_prepare(m_loop, int(left * 1000)) < 0 || pa_mainloop_poll(m_loop) < 0
            || pa_mainloop_dispatch(m_loop) < 0) {
            error = QStringLiteral("the PulseAudio client's main loop failed");
            return false;
        }
        return true;
    }

    // Until the request has its answer; a connection lost on the way cancels it.
    bool _wait(pa_operation* operation)
    {
        if (!operation)
            return _failed("the request could not be sent");
        bool answered = true;
        while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING) {
            if (!_iterate()) {
                // Cancelled so that a late answer cannot write into the caller's stack object
                // after it is gone.
                pa_operation_cancel(operation);
                answered = false;
                break;
            }
        }
        // Read before the reference is given up. A time-out also ends as cancelled, and "answered"
        // tells the two apart, so that the time-out's text is not overwritten.
        const bool cancelled = pa_operation_get_state(operation) == PA_OPERATION_CANCELLED;
        pa_operation_unref(operation);
        if (answered && cancelled)
            return _failed("the connection to the PulseAudio server was lost");
        return answered;
    }

    int m_timeoutMs;
    QDeadlineTimer m_deadline;
    // The loop must be declared before the context, because members are initialised in this order
    // and the context is built from the loop's API.
    pa_mainloop* m_loop;
    pa_context* m_context;
};

} // namespace

SystemVolume::SystemVolume(int timeoutMs)
    : m_timeoutMs(timeoutMs)
{
}

bool SystemVolume::read(State* state)
{
    PulseSession session(m_timeoutMs);
    SinkRecord sink;
    const bool ok = session.connect() && session.defaultSink(&sink);
    m_error = session.error;
    // On failure the caller's state is left untouched. A null state is accepted and makes this a
    // mere test of whether the device can be reached.
    if (ok && state) {
        state->sink = QString::fromStdString(sink.name);
        state->volume = toPercent(pa_cvolume_max(&sink.volume));
        state->mute = sink.mute;
    }
    return ok;
}

bool SystemVolume::setVolume(int percent)
{
    PulseSession session(m_timeoutMs);
    SinkRecord sink;
    bool ok = session.connect() && session.defaultSink(&sink);
    if (ok) {
        pa_cvolume volume = sink.volume;
        // Scaling sets the loudest channel and moves the others with it: 65536 and 32768 at 50
        // percent become 32768 and 16384. With every channel at zero there is no proportion to
        // keep, and all get the new value. A volume that is not valid is replaced by an even one
        // over the sink's channels, at least one.
        if (pa_cvolume_valid(&volume))
            pa_cvolume_scale(&volume, fromPercent(percent));
        else
            pa_cvolume_set(&volume, sink.channels.channels ? sink.channels.channels : 1, fromPercent(percent));
        ok = session.change(
            [&](pa_context* context, pa_context_success_cb_t done, void* userdata) {
                // By index, not by the default's alias: the volume was worked out from this sink's
                // channels and must not land on another that has become the default meanwhile.
                // Capturing by reference holds because change() returns only after the request has
                // ended.
                return pa_context_set_sink_volume_by_index(context, sink.index, &volume, done, userdata);
            },
            "the server refused the volume");
    }
    m_error = session.error;
    return ok;
}

bool SystemVolume::setMute(bool mute)
{
    PulseSession session(m_timeoutMs);
    SinkRecord sink;
    const bool ok = session.connect() && session.defaultSink(&sink)
        && session.change(
            [&](pa_context* context, pa_context_success_cb_t done, void* userdata) {
                return pa_context_set_sink_mute_by_index(context, sink.index, mute ? 1 : 0, done, userdata);
            },
            "the server refused the mute");
    m_error = session.error;
    return ok;
}
