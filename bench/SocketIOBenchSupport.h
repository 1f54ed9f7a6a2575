#pragma once

// The room server of tests/peers/socketio for the benchmarks of the real-time channel: hubs that
// join one room over wss, and the npm socket.io client (bare-client.js) measured against the same
// server.

#include "bench/BenchSupport.h"
#include "canvas/realtime/SocketIOClient.h"
#include "tests/common/CloudStandIn.h"
#include "tests/common/SocketIOStandIn.h"

#include <QElapsedTimer>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkProxy>
#include <QProcess>
#include <QVector>

#include <cstdio>
#include <initializer_list>

namespace BenchSupport {

const QString kWorkspace = QStringLiteral("{0b9d3c52-8f0e-4c41-9a57-3d7c8f2e6a10}");
const QString kBoard = QStringLiteral("{6f1e2d3c-4b5a-4978-8695-a4b3c2d1e0f9}");

// Starts the room server; says on stderr, under the benchmark's name, why it did not start.
inline bool startRoomServer(SocketIOStandIn& server, const char* bench)
{
    if (server.start())
        return true;
    std::fprintf(stderr, "%s: %s\n", bench, qPrintable(server.errorText()));
    return false;
}

inline SocketIOClient::Settings hubSettings(const SocketIOStandIn& server)
{
    SocketIOClient::Settings settings;
    settings.connection.url = server.secureUrl();
    settings.connection.caCertificatesFile = CloudStandIn::caCertificateFile();
    settings.connection.proxy = QNetworkProxy(QNetworkProxy::NoProxy);
    settings.serialNumber = QStringLiteral("TSY-BENCH");
    return settings;
}

// Waits for the hubs' connections, then has them join the room of kWorkspace/kBoard; says on
// stderr, under the benchmark's name, what went wrong.
inline bool joinRoom(SocketIOStandIn& server, std::initializer_list<SocketIOClient*> hubs, const char* bench)
{
    if (!runUntil([&] { return std::all_of(hubs.begin(), hubs.end(), [](SocketIOClient* hub) { return hub->isConnected(); }); })) {
        std::fprintf(stderr, "%s: no connection\n", bench);
        return false;
    }
    for (SocketIOClient* hub : hubs) {
        hub->setWorkspaceUuid(kWorkspace);
        hub->setBoardUuid(kBoard);
        hub->connectToRoom();
    }
    if (!server.waitFor([&](const QJsonArray&) {
            return server.rooms().value(kWorkspace + QLatin1Char('/') + kBoard).toArray().size() == int(hubs.size());
        })) {
        std::fprintf(stderr, "%s: the hubs did not join the room\n", bench);
        return false;
    }
    return true;
}

// One-way times of numbered commands, in ms on the given clock: each send of a number noted is
// timed to its arrival.
class OneWayTimes
{
public:
    explicit OneWayTimes(const QElapsedTimer& clock)
        : m_clock(clock)
    {
    }

    void sent(int number) { m_sentAt.insert(number, m_clock.nsecsElapsed()); }
    void arrived(int number)
    {
        const qint64 at = m_clock.nsecsElapsed();
        const auto found = m_sentAt.constFind(number);
        if (found != m_sentAt.constEnd())
            m_times.append(double(at - found.value()) / 1e6);
    }
    // No more sends to time.
    void stop() { m_sentAt.clear(); }
    const QVector<double>& times() const { return m_times; }

private:
    const QElapsedTimer& m_clock;
    QHash<int, qint64> m_sentAt;
    QVector<double> m_times;
};

// The npm client's own figures against the same server (oneWayP50, oneWayP95, echoP50, echoP95,
// burstRate); empty when it did not finish.
inline QJsonObject runBareClient(const SocketIOStandIn& server, int samples, int intervalMs, int burst, const char* bench)
{
    QProcess bare;
    bare.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    bare.start(PeerProcess::nodeProgram(),
               { SocketIOStandIn::peerFolder() + QStringLiteral("/bare-client.js"), QStringLiteral("--url"),
                 server.secureUrl().toString(), QStringLiteral("--ca"), CloudStandIn::caCertificateFile(),
                 QStringLiteral("--samples"), QString::number(samples), QStringLiteral("--interval"),
                 QString::number(intervalMs), QStringLiteral("--burst"), QString::number(burst) });
    if (bare.waitForFinished(60000) && bare.exitCode() == 0)
        return QJsonDocument::fromJson(bare.readAllStandardOutput()).object();
    std::fprintf(stderr, "%s: the npm client did not finish\n", bench);
    return {};
}

} // namespace BenchSupport
