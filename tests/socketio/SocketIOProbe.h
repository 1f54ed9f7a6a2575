/*
 * Opens a socket.io client on one namespace, with spies recording its signals, and gives tests
 * waits with a deadline over those records. Making a Probe already starts the connection; a test
 * then waits for the opening, emits through the client and reads back what arrived. Nothing here
 * clears the spies, so a count is a total since the Probe was made, not since the last wait.
 */
#pragma once

// A client of the room server's namespace "/hub" (tests/peers/socketio) through our socket.io
// library, with what it heard: the probe of the tests of the client and of the server.

#include "socketio/Client.h"
#include "tests/common/CloudStandIn.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QNetworkProxy>
#include <QSignalSpy>

#include <memory>

namespace socketiotest {

using socketio::Client;
using socketio::ClientOptions;

const QString kHub = QStringLiteral("/hub");

inline ClientOptions optionsFor(const QUrl& url)
{
    ClientOptions options;
    options.url = url;
    options.caCertificatesFile = CloudStandIn::caCertificateFile();
    options.proxy = QNetworkProxy(QNetworkProxy::NoProxy);
    options.connectTimeoutMs = 3000;
    options.reconnectDelayMs = 50;
    options.reconnectDelayMaxMs = 200;
    return options;
}

// A client of "/hub" and what it heard.
struct Probe
{
    explicit Probe(const ClientOptions& options)
        : client(new Client(options))
        , opened(client.get(), &Client::namespaceOpened)
        , closed(client.get(), &Client::closed)
        , events(client.get(), &Client::eventReceived)
        , reconnecting(client.get(), &Client::reconnecting)
    {
        // The spies are already attached here, so they miss no signal of the connection.
        client->connectNamespace(kHub);
        client->open();
    }

    bool waitOpened(int count = 1, int timeoutMs = 10000)
    {
        QElapsedTimer timer;
        timer.start();
        // A wait ends at the next signal or at the deadline, so the count is checked again: 4,000
        // ms into 10,000, the next wait gets 6,000.
        while (opened.count() < count && timer.elapsed() < timeoutMs)
            opened.wait(int(qMax<qint64>(1, timeoutMs - timer.elapsed())));
        // A past opening is not enough: a namespace closed since then gives false.
        return opened.count() >= count && client->isNamespaceOpen(kHub);
    }

    // Arguments of the received events of that name, in order.
    QList<QJsonArray> received(const QString& name) const
    {
        QList<QJsonArray> result;
        for (const QList<QVariant>& signal : events)
            if (signal.at(1).toString() == name)
                result.append(signal.at(2).toJsonArray());
        return result;
    }

    bool waitFor(const QString& name, int count, int timeoutMs = 10000)
    {
        QElapsedTimer timer;
        timer.start();
        while (received(name).size() < count && timer.elapsed() < timeoutMs)
            events.wait(int(qMax<qint64>(1, timeoutMs - timer.elapsed())));
        return received(name).size() >= count;
    }

    // Declared before the spies, which are built from it and destroyed before it.
    std::unique_ptr<Client> client;
    QSignalSpy opened;
    QSignalSpy closed;
    QSignalSpy events;
    QSignalSpy reconnecting;
};

inline int countKind(const QJsonArray& received, const QString& kind)
{
    int count = 0;
    // An entry that is no object, or has no kind, reads as an empty string.
    for (const QJsonValue& entry : received)
        if (entry.toObject().value(QLatin1String("kind")).toString() == kind)
            ++count;
    return count;
}

} // namespace socketiotest
