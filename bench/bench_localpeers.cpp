// The local peers as scripts/run starts them (tessary-local-peers: the cloud stand-in, the XMPP
// server with the hub server stand-in and the room server, none of them keeping what only tests
// read back) under two hubs drawing for a day, compressed: 100,000 item writes on one board
// (creations, updates alone and in bulk, deletions alone and in bulk, undos and redos, a few at a
// time from each hub), 1,000,000 live commands from one hub to the other through the board's room,
// 1,000 uploads of pictures of which 100 are cut off half-way, 100 feedback posts with a log
// package and 100 shares, all interleaved. Both hubs are in the workspace with the board open, so
// that the hub server sends them every event. The writes wait while many events wait for the hub
// server, as a person's hubs would not outrun it. Each peer's resident memory (/proc) is printed
// before any traffic, right after it (once everything is answered and the hubs have heard the
// last event) and at rest, once the peers' heaps have shrunk back (a Node.js heap keeps the room
// it grew to while busy for some seconds after):
//   localpeers_<peer>_resident_start, _end_busy, _end (at rest), _grown (end - start; MB; peer:
//   cloud, hubserver, roomserver), localpeers_settling (s from the end of the traffic to rest)
//   localpeers_item_writes, _live_commands, _uploads, _uploads_cut, _feedback, _shares (counts)
//   localpeers_duration (s)
// It ends non-zero only when it cannot measure (a peer does not start, the traffic stops).

#include "bench/BenchSupport.h"
#include "bench/SocketIOBenchSupport.h"
#include "tests/common/ProcessWatch.h"
#include "tests/common/TestEnvironment.h"
#include "tests/hub/HubPeers.h"
#include "xmpp/XMPPMessenger.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QSslSocket>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace BenchSupport;

namespace {

constexpr int kItemWrites = 100000;
constexpr int kLiveCommands = 1000000;
constexpr int kUploads = 1000;
constexpr int kUploadsCut = 100;
constexpr int kFeedback = 100;
constexpr int kShares = 100;
// Requests of each hub under way at once, and how many events may wait for the hub server before
// the hubs wait for it.
constexpr int kInFlightPerHub = 2;
constexpr int kEventsWaitingBeforePause = 4000;
// Live commands sent ahead of those received.
constexpr int kLiveAhead = 2000;

const char* const kBench = "bench_localpeers";

double megabytes(qint64 kib)
{
    return double(kib) / 1024.0;
}

// A pen stroke of 60 points on the board, as a hub stores it (about 1.5 kB).
QString strokeContent(const QString& workspace, const QString& board, quint32 seed)
{
    QJsonArray points;
    for (int n = 0; n < 60; ++n)
        points.append(QJsonObject { { "x", double((seed + n * 7) % 3840) }, { "y", double((seed / 3 + n * 5) % 2160) } });
    const QJsonObject shape { { "boardid", board },
                              { "canvasid", workspace },
                              { "uuid", QUuid::createUuid().toString() },
                              { "type", 1 },
                              { "lineColor", "#ff336699" },
                              { "lineWidth", 4 },
                              { "position", QJsonObject { { "x", double(seed % 3000) }, { "y", double(seed % 2000) } } },
                              { "points", points } };
    return QString::fromUtf8(QJsonDocument(shape).toJson(QJsonDocument::Compact));
}

// A multipart body of one file part (and text fields before it), as the hubs send uploads,
// feedback and shares.
QByteArray multipart(const QList<QPair<QByteArray, QByteArray>>& fields, const QByteArray& fileName, const QByteArray& type,
                     const QByteArray& data)
{
    QByteArray body;
    for (const auto& field : fields)
        body += "--day\r\nContent-Disposition: form-data; name=\"" + field.first + "\"\r\n\r\n" + field.second + "\r\n";
    body += "--day\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" + fileName + "\"\r\nContent-Type: " + type + "\r\n\r\n" + data
        + "\r\n--day--\r\n";
    return body;
}

// One keep-alive HTTPS connection to the cloud stand-in with the hub's client certificate, one
// request at a time, on a socket that sends at once (no coalescing of small writes): Qt's network
// access waited some 40 ms for each request's last segment here, which would have measured the
// client, not the peers. Each answer (the stand-in always gives its length) goes to the request's
// callback with its status (0: the connection failed).
class Connection : public QObject
{
public:
    using Answered = std::function<void(int status, const QByteArray& body)>;

    Connection(quint16 port, QString token)
        : m_port(port)
        , m_token(std::move(token))
    {
    }

    bool busy() const { return bool(m_answered); }

    void send(const QByteArray& verb, const QString& path, const QByteArray& body, const QByteArray& contentType, Answered answered,
              const QList<QPair<QByteArray, QByteArray>>& headers = {})
    {
        m_answered = std::move(answered);
        QByteArray request = verb + ' ' + QUrl(path).toEncoded() + " HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Api-Token: " + m_token.toUtf8()
            + "\r\nContent-Type: " + contentType + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
        for (const auto& header : headers)
            request += header.first + ": " + header.second + "\r\n";
        request += "\r\n" + body;
        if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState || !m_socket->isEncrypted())
            open();
        if (m_socket->isEncrypted())
            m_socket->write(request);
        else
            m_pending = request;
    }

private:
    quint16 m_port;
    QString m_token;
    std::unique_ptr<QSslSocket> m_socket;
    QByteArray m_pending;
    QByteArray m_received;
    Answered m_answered;

    void open()
    {
        if (m_socket)
            m_socket.release()->deleteLater();
        m_socket = std::make_unique<QSslSocket>();
        m_received.clear();
        m_socket->setSslConfiguration(CloudStandIn::clientSslConfiguration());
        QSslSocket* socket = m_socket.get();
        connect(socket, &QSslSocket::encrypted, this, [this, socket] {
            socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            socket->write(m_pending);
            m_pending.clear();
        });
        connect(socket, &QSslSocket::readyRead, this, [this, socket] {
            m_received += socket->readAll();
            answer();
        });
        connect(socket, &QSslSocket::disconnected, this, [this, socket] {
            if (socket == m_socket.get())
                fail();
        });
        connect(socket, &QSslSocket::errorOccurred, this, [this, socket](QAbstractSocket::SocketError error) {
            if (socket == m_socket.get() && error != QAbstractSocket::RemoteHostClosedError)
                fail();
        });
        socket->connectToHostEncrypted(QStringLiteral("127.0.0.1"), m_port);
    }

    void answer()
    {
        const int headEnd = m_received.indexOf("\r\n\r\n");
        if (headEnd < 0 || !m_answered)
            return;
        const QByteArray head = m_received.left(headEnd);
        qint64 length = 0;
        for (const QByteArray& line : head.split('\n'))
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        if (m_received.size() < headEnd + 4 + length)
            return;
        const int status = head.split(' ').value(1).toInt();
        const QByteArray body = m_received.mid(headEnd + 4, int(length));
        m_received.remove(0, int(headEnd + 4 + length));
        if (head.toLower().contains("connection: close"))
            m_socket.release()->deleteLater();
        finish(status, body);
    }

    void fail() { finish(0, QByteArray()); }

    void finish(int status, const QByteArray& body)
    {
        Answered answered = std::move(m_answered);
        m_answered = nullptr;
        if (answered)
            answered(status, body);
    }
};

// The day's traffic: item writes, uploads, feedback and shares over REST from two hubs, and live
// commands from one hub to the other.
class Day : public QObject
{
public:
    struct Hub
    {
        TestHubAccount account;
        QString token;
        std::vector<std::unique_ptr<Connection>> connections;
        std::unique_ptr<XMPPMessenger> messenger;
        int inFlight = 0;
        QStringList heardCreated;
    };

    Day(HubPeers& peers, Hub* hubs, const QString& workspace, const QString& board, SocketIOClient& sender, SocketIOClient& receiver)
        : m_peers(peers)
        , m_hubs(hubs)
        , m_workspace(workspace)
        , m_board(board)
        , m_sender(sender)
        , m_random(72)
    {
        connect(&receiver, &SocketIOClient::realTimeEventReceived, this, [this] {
            ++liveReceived;
            pumpLive();
        });
    }

    int writesIssued = 0;
    int writesDone = 0;
    int liveSent = 0;
    int liveReceived = 0;
    int uploadsDone = 0;
    int uploadsCut = 0;
    int feedbackDone = 0;
    int sharesDone = 0;
    int failures = 0;

    bool finished() const
    {
        return writesDone >= kItemWrites && liveReceived >= kLiveCommands && uploadsDone + uploadsCut >= kUploads
            && feedbackDone >= kFeedback && sharesDone >= kShares;
    }

    void start()
    {
        pumpWrites();
        pumpLive();
    }

private:
    HubPeers& m_peers;
    Hub* m_hubs;
    QString m_workspace;
    QString m_board;
    SocketIOClient& m_sender;
    QRandomGenerator m_random;
    QStringList m_known; // the items the hubs believe the board holds
    int m_nextHub = 0;
    bool m_paused = false;
    bool m_liveTimer = false;
    std::vector<std::unique_ptr<QSslSocket>> m_cut;

    QString boardPath() const { return "/sec/hub/workspaces/" + m_workspace + "/boards/" + m_board; }

    // Sends the request on a free connection of the hub's (a new one when all are busy).
    void send(Hub& hub, const QByteArray& verb, const QString& path, const QByteArray& body, Connection::Answered answered,
              const QByteArray& contentType = "application/json", const QList<QPair<QByteArray, QByteArray>>& headers = {})
    {
        Connection* free = nullptr;
        for (const auto& connection : hub.connections)
            if (!connection->busy())
                free = connection.get();
        if (!free) {
            hub.connections.push_back(std::make_unique<Connection>(m_peers.cloud().restPort(), hub.token));
            free = hub.connections.back().get();
        }
        free->send(verb, path, body, contentType, std::move(answered), headers);
    }

    QString randomKnown() { return m_known.at(int(m_random.bounded(quint32(m_known.size())))); }

    // The next item write of the hub, and what follows its answer: uploads, feedback and shares
    // come with every so many writes, and the board is read again now and then (undos and redos
    // change it behind the hubs' backs).
    void issueWrite(Hub& hub)
    {
        const int number = writesIssued++;
        const double pick = m_random.generateDouble();
        QByteArray verb = "POST";
        QString path = boardPath() + "/items";
        QByteArray body;
        const auto itemBody = [&](const QString& content) { return QJsonDocument(QJsonObject { { "content", content } }).toJson(QJsonDocument::Compact); };
        bool creation = false;
        if (m_known.size() < 100 || (pick < 0.30 && m_known.size() < 400)) {
            creation = true;
            body = itemBody(strokeContent(m_workspace, m_board, m_random.generate()));
        } else if (pick < 0.65) {
            verb = "PUT";
            path += '/' + randomKnown();
            body = itemBody(strokeContent(m_workspace, m_board, m_random.generate()));
        } else if (pick < 0.72) {
            verb = "PUT";
            path += "/bulk";
            QJsonArray entries;
            for (int n = 0; n < 5; ++n)
                entries.append(QJsonObject { { "uuid", randomKnown() }, { "content", strokeContent(m_workspace, m_board, m_random.generate()) } });
            body = QJsonDocument(entries).toJson(QJsonDocument::Compact);
        } else if (pick < 0.90) {
            verb = "DELETE";
            const int count = pick < 0.85 ? 1 : 3;
            QJsonArray ids;
            for (int n = 0; n < count && !m_known.isEmpty(); ++n)
                ids.append(m_known.takeAt(int(m_random.bounded(quint32(m_known.size())))));
            if (count == 1)
                path += '/' + ids.first().toString();
            else {
                path += "/bulk";
                body = QJsonDocument(ids).toJson(QJsonDocument::Compact);
            }
        } else {
            path = boardPath() + (pick < 0.95 ? "/undo" : "/redo");
        }
        ++hub.inFlight;
        send(hub, verb, "/canvas/api" + path, body, [this, &hub, creation, number](int status, const QByteArray& answer) {
            --hub.inFlight;
            ++writesDone;
            // Another hub's deletion or an undo may have taken the item (404), or nothing to undo (412).
            if (status == 0 || status >= 500)
                ++failures;
            if (creation && status == 201)
                m_known.append(QJsonDocument::fromJson(answer).object().value("uuid").toString());
            if (number % 100 == 99)
                upload(hub, number / 100);
            if (number % 1000 == 999) {
                feedback(hub);
                share(hub);
                readBoard(hub);
            }
            pumpWrites();
        });
    }

    void pumpWrites()
    {
        if (m_paused)
            return;
        // The hubs wait while many events wait for the hub server.
        if (writesIssued % 500 == 0 && writesIssued > 0 && writesIssued < kItemWrites) {
            const int waiting = m_peers.cloud().control("GET", "/counts")["eventsWaiting"]["events"].toInt();
            if (waiting > kEventsWaitingBeforePause) {
                m_paused = true;
                QTimer::singleShot(50, this, [this] {
                    m_paused = false;
                    pumpWrites();
                });
                return;
            }
        }
        while (writesIssued < kItemWrites) {
            Hub& hub = m_hubs[m_nextHub];
            if (hub.inFlight >= kInFlightPerHub)
                break;
            m_nextHub = 1 - m_nextHub;
            issueWrite(hub);
            if (writesIssued % 500 == 0)
                break;
        }
    }

    void pumpLive()
    {
        // The live commands keep pace with the writes: ten for each.
        const int allowed = qMin(kLiveCommands, 10 * writesDone + kLiveAhead);
        while (liveSent < allowed && liveSent - liveReceived < kLiveAhead) {
            m_sender.sendRealtimeCommand(QStringLiteral(R"({"action":3,"seq":%1,"x":%2,"y":%3,"pressure":0.5})")
                                             .arg(liveSent)
                                             .arg(100 + liveSent % 3000)
                                             .arg(200 + liveSent % 2000));
            ++liveSent;
        }
        // Held back by the writes, not by the receiver: looked at again a little later.
        if (liveSent < kLiveCommands && liveSent - liveReceived < kLiveAhead && !m_liveTimer) {
            m_liveTimer = true;
            QTimer::singleShot(20, this, [this] {
                m_liveTimer = false;
                pumpLive();
            });
        }
    }

    void readBoard(Hub& hub)
    {
        send(hub, "GET", "/canvas/api" + boardPath(), QByteArray(), [this](int, const QByteArray& answer) {
            QStringList ids;
            for (const QJsonValue& item : QJsonDocument::fromJson(answer).object().value("items").toArray())
                ids << item["uuid"].toString();
            if (!ids.isEmpty())
                m_known = ids;
        });
    }

    // A picture of 200 kB among twenty names (each replaces the last of its name); every tenth
    // of 1 MB, cut off half-way.
    void upload(Hub& hub, int number)
    {
        const QByteArray name = "picture-" + QByteArray::number(number % 20) + ".png";
        if (number % 10 == 9) {
            cutUpload(hub, name);
            return;
        }
        const QByteArray body = multipart({}, name, "image/png", QByteArray(200 * 1000, char('a' + number % 26)));
        send(
            hub, "POST", "/canvas/api/sec/hub/workspaces/" + m_workspace + "/files/editable", body,
            [this](int status, const QByteArray&) {
                if (status != 201)
                    ++failures;
                ++uploadsDone;
            },
            "multipart/form-data; boundary=day", { { "X-File-Name", name }, { "X-Override-File", "true" } });
    }

    void cutUpload(Hub& hub, const QByteArray& name)
    {
        auto socket = std::make_unique<QSslSocket>();
        QSslSocket* raw = socket.get();
        m_cut.push_back(std::move(socket));
        raw->setSslConfiguration(CloudStandIn::clientSslConfiguration());
        const QByteArray start = "--day\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" + name
            + "\"\r\nContent-Type: image/png\r\n\r\n";
        const QByteArray head = "POST /canvas/api/sec/hub/workspaces/" + m_workspace.toUtf8()
            + "/files/editable HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Api-Token: " + hub.token.toUtf8() + "\r\nX-File-Name: " + name
            + "\r\nContent-Type: multipart/form-data; boundary=day\r\nContent-Length: " + QByteArray::number(2 * 1000 * 1000) + "\r\n\r\n";
        connect(raw, &QSslSocket::encrypted, this, [raw, head, start] { raw->write(head + start + QByteArray(1000 * 1000, 'c')); });
        // Cut off once half the body has left.
        connect(raw, &QSslSocket::bytesWritten, this, [this, raw] {
            if (raw->bytesToWrite() > 0 || raw->property("cut").toBool())
                return;
            raw->setProperty("cut", true);
            QTimer::singleShot(20, raw, [this, raw] {
                raw->abort();
                ++uploadsCut;
            });
        });
        raw->connectToHostEncrypted(QStringLiteral("127.0.0.1"), m_peers.cloud().restPort());
    }

    void feedback(Hub& hub)
    {
        const QByteArray body = multipart({ { "firstName", "Ada" }, { "lastName", "Lovelace" }, { "email", "ada@example.test" },
                                            { "comments", "The board froze once after lunch." } },
                                          "logs.zip", "application/octet-stream", QByteArray(1000 * 1000, 'l'));
        send(
            hub, "POST", "/canvas/api/sec/hub/feedback", body,
            [this](int status, const QByteArray&) {
                if (status != 204)
                    ++failures;
                ++feedbackDone;
            },
            "multipart/form-data; boundary=day");
    }

    void share(Hub& hub)
    {
        const QByteArray body = multipart({ { "destination", "team@example.test" }, { "message", "Today's board" }, { "senderName", "Ada" } },
                                          "board.pdf", "application/pdf", QByteArray(512 * 1000, 's'));
        send(
            hub, "POST", "/canvas/api/sec/hub/workspaces/" + m_workspace + "/share", body,
            [this](int status, const QByteArray&) {
                if (status != 204)
                    ++failures;
                ++sharesDone;
            },
            "multipart/form-data; boundary=day", { { "X-File-Name", "board.pdf" } });
    }
};

} // namespace

int main(int argc, char* argv[])
{
    TestEnvironment::instance();
    QCoreApplication app(argc, argv);

    // As tessary-local-peers starts them for scripts/run.
    HubPeers peers;
    peers.cloud().setRecord(false);
    peers.hubServer().setRecord(false);
    QString error;
    if (!peers.start(&error)) {
        std::fprintf(stderr, "%s: %s\n", kBench, qPrintable(error));
        return 1;
    }
    SocketIOStandIn room;
    room.setRecord(false);
    if (!startRoomServer(room, kBench))
        return 1;

    Day::Hub hubs[2];
    const char* names[] = { "Morning", "Afternoon" };
    for (int n = 0; n < 2; ++n) {
        Day::Hub& hub = hubs[n];
        hub.account = peers.addHub(QString::number(720101 + n), QLatin1String(names[n]));
        hub.token = peers.cloud().issueToken(hub.account.serial);
        hub.messenger = std::make_unique<XMPPMessenger>();
        if (!peers.signInMessenger(*hub.messenger, hub.account, hub.account.id)) {
            std::fprintf(stderr, "%s: hub %d did not sign in to the XMPP server\n", kBench, n + 1);
            return 1;
        }
        hub.messenger->setHubId(hub.account.id);
        hub.messenger->setHubName(hub.account.name);
        Day::Hub* heard = &hub;
        QObject::connect(hub.messenger.get(), &XMPPMessenger::itemCreated, &app,
                         [heard](const QString&, const QString& id) { heard->heardCreated = QStringList { id }; });
    }

    // The first hub's workspace, which the second joins; both show its board.
    Connection setUp(peers.cloud().restPort(), hubs[0].token);
    const auto call = [&](const QByteArray& verb, const QString& path, const QByteArray& body) {
        QByteArray answer;
        int status = -1;
        setUp.send(verb, "/canvas/api" + path, body, "application/json", [&](int code, const QByteArray& text) {
            status = code;
            answer = text;
        });
        return runUntil([&] { return status >= 0; }) && status / 100 == 2 ? QJsonDocument::fromJson(answer).object() : QJsonObject();
    };
    const QJsonObject workspaceRecord = call("POST", "/sec/hub/workspaces", R"({"title":"A day","description":"","width":3840,"height":2160})");
    const QString workspace = workspaceRecord.value("uuid").toString();
    const QString board = workspaceRecord.value("boards").toArray().first()["uuid"].toString();
    if (workspace.isEmpty()) {
        std::fprintf(stderr, "%s: no workspace\n", kBench);
        return 1;
    }
    call("PUT", "/sec/hub/workspaces/" + workspace + "/grant-access", QJsonDocument(QJsonObject { { "hubId", hubs[1].account.id } }).toJson());
    QSignalSpy open(hubs[0].messenger.get(), &XMPPMessenger::workspaceOpen);
    QSignalSpy joined(hubs[1].messenger.get(), &XMPPMessenger::workspaceJoined);
    if (!hubs[0].messenger->openWorkspace(workspace)
        || !open.wait(10000) || !hubs[1].messenger->joinWorkspace(workspace) || !joined.wait(10000)) {
        std::fprintf(stderr, "%s: the hubs did not get into the workspace\n", kBench);
        return 1;
    }
    for (Day::Hub& hub : hubs) {
        QSignalSpy opened(hub.messenger.get(), &XMPPMessenger::boardOpened);
        if (!hub.messenger->openBoard(workspace, board) || !opened.wait(10000)) {
            std::fprintf(stderr, "%s: a hub did not open the board\n", kBench);
            return 1;
        }
    }
    SocketIOClient sender(hubSettings(room));
    SocketIOClient receiver(hubSettings(room));
    if (!joinRoom(room, { &sender, &receiver }, kBench))
        return 1;

    struct Peer
    {
        const char* name;
        ProcessWatch watch;
        qint64 start;
    };
    Peer watched[] = { { "cloud", ProcessWatch(peers.cloud().processId()), 0 },
                       { "hubserver", ProcessWatch(peers.hubServer().processId()), 0 },
                       { "roomserver", ProcessWatch(room.processId()), 0 } };
    for (Peer& peer : watched)
        peer.start = peer.watch.residentKib();

    QElapsedTimer clock;
    clock.start();
    Day day(peers, hubs, workspace, board, sender, receiver);
    day.start();
    qint64 lastProgress = 0;
    const bool done = runUntil(
        [&] {
            if (clock.elapsed() >= lastProgress + 10000) {
                lastProgress = clock.elapsed();
                const QJsonObject waiting = peers.cloud().control("GET", "/counts")["eventsWaiting"].toObject();
                std::fprintf(stderr, "%s: %d item writes, %d live commands, %d uploads (%d cut), %d events waiting, %.0f s\n", kBench,
                             day.writesDone, day.liveReceived, day.uploadsDone, day.uploadsCut, waiting["events"].toInt(),
                             double(clock.elapsed()) / 1000);
            }
            return day.finished();
        },
        3600 * 1000);
    if (!done) {
        std::fprintf(stderr, "%s: the traffic stopped: %d item writes, %d live commands, %d uploads (%d cut), %d feedback, %d shares\n",
                     kBench, day.writesDone, day.liveReceived, day.uploadsDone, day.uploadsCut, day.feedbackDone, day.sharesDone);
        return 1;
    }

    // At rest: every request answered, no event waiting, and the hubs heard the last creation.
    const QString markerId = call("POST", "/sec/hub/workspaces/" + workspace + "/boards/" + board + "/items", R"({"content":"the end of the day"})")
                                 .value("uuid")
                                 .toString();
    const bool rest = !markerId.isEmpty()
        && runUntil([&] { return hubs[0].heardCreated.contains(markerId) && hubs[1].heardCreated.contains(markerId); }, 120000)
        && runUntil([&] { return peers.cloud().control("GET", "/counts")["underWay"].toInt() == 0; });
    if (!rest) {
        std::fprintf(stderr, "%s: the peers did not come to rest\n", kBench);
        return 1;
    }
    const double seconds = double(clock.elapsed()) / 1000;
    // Right after the traffic, then at rest: a peer's heap shrinks back some seconds after its work
    // stops (the engine's memory reducer); at rest once no peer's resident set has fallen by more
    // than 1 MB over 15 s (at most 2 minutes).
    qint64 busy[3];
    for (int n = 0; n < 3; ++n)
        busy[n] = watched[n].watch.residentKib();
    QElapsedTimer settling;
    settling.start();
    qint64 lowest[3] = { busy[0], busy[1], busy[2] };
    qint64 lastDrop = 0;
    qint64 lastLook = 0;
    runUntil(
        [&] {
            if (settling.elapsed() < lastLook + 1000)
                return false;
            lastLook = settling.elapsed();
            for (int n = 0; n < 3; ++n) {
                const qint64 now = watched[n].watch.residentKib();
                if (now < lowest[n] - 1024) {
                    lowest[n] = now;
                    lastDrop = settling.elapsed();
                }
            }
            return settling.elapsed() - lastDrop > 15000;
        },
        120000);
    for (int n = 0; n < 3; ++n) {
        Peer& peer = watched[n];
        const qint64 end = peer.watch.residentKib();
        print(QStringLiteral("localpeers_%1_resident_start").arg(QLatin1String(peer.name)), megabytes(peer.start), "MB", 1);
        print(QStringLiteral("localpeers_%1_resident_end_busy").arg(QLatin1String(peer.name)), megabytes(busy[n]), "MB", 1);
        print(QStringLiteral("localpeers_%1_resident_end").arg(QLatin1String(peer.name)), megabytes(end), "MB", 1);
        print(QStringLiteral("localpeers_%1_resident_grown").arg(QLatin1String(peer.name)), megabytes(end - peer.start), "MB", 1);
    }
    print("localpeers_settling", double(settling.elapsed()) / 1000, "s", 1);
    const QJsonObject waiting = peers.cloud().control("GET", "/counts")["eventsWaiting"].toObject();
    print("localpeers_item_writes", day.writesDone, "count", 0);
    print("localpeers_live_commands", day.liveReceived, "count", 0);
    print("localpeers_uploads", day.uploadsDone, "count", 0);
    print("localpeers_uploads_cut", day.uploadsCut, "count", 0);
    print("localpeers_feedback", day.feedbackDone, "count", 0);
    print("localpeers_shares", day.sharesDone, "count", 0);
    print("localpeers_requests_failed", day.failures, "count", 0);
    print("localpeers_events_dropped", waiting["dropped"].toInt(), "count", 0);
    print("localpeers_duration", seconds, "s", 1);
    return 0;
}
