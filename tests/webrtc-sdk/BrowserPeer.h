#pragma once

// What the browser call tests and benchmarks share: the signalling relay (tests/peers/webrtcpage,
// a Node script with the call page), headless Chromium with a fake camera and microphone
// showing that page, and a signalling path between a call of this process and a page.

#include "webrtc-sdk/src/apimanager.h"
#include "webrtc-sdk/src/signalinginterface.h"

#include "tests/common/PeerProcess.h"
#include "tests/common/TestEnvironment.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <atomic>
#include <functional>
#include <memory>

// The relay: "test" is this process's mailbox. Every message a page sends here is kept, in
// order; listeners hear each as it comes.
class CallPageRelay
{
public:
    ~CallPageRelay()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.closeWriteChannel();
            if (!m_process.waitForFinished(3000)) {
                m_process.kill();
                m_process.waitForFinished(2000);
            }
        }
    }

    bool start()
    {
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] { _read(); });
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(PeerProcess::nodeProgram(), { sourceTree() + QStringLiteral("/tests/peers/webrtcpage/server.js") });
        return m_process.waitForStarted(10000) && PeerProcess::waitUntil([this] { return m_port != 0; }, 10000);
    }

    quint16 port() const { return m_port; }
    QString pageUrl(const QString& role, const QString& me, const QString& peer) const
    {
        return QStringLiteral("http://127.0.0.1:%1/?role=%2&me=%3&peer=%4").arg(m_port).arg(role, me, peer);
    }
    void send(const QString& to, const QJsonObject& message)
    {
        m_process.write(to.toUtf8() + ' ' + QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n');
    }
    QList<QJsonObject> messages() const { return m_messages; }
    void setListener(std::function<void(const QJsonObject&)> listener) { m_listener = std::move(listener); }

    // The last message of that type from the page; an empty object when none came.
    QJsonObject last(const QString& from, const QString& type) const
    {
        for (int i = m_messages.size() - 1; i >= 0; --i) {
            if (m_messages.at(i).value("from").toString() == from && m_messages.at(i).value("type").toString() == type)
                return m_messages.at(i);
        }
        return QJsonObject();
    }
    // Runs the event loop until the page's last stats satisfy the condition.
    bool waitForStats(const QString& from, const std::function<bool(const QJsonObject&)>& condition, int timeoutMs)
    {
        return PeerProcess::waitUntil(
            [&] {
                const QJsonObject stats = last(from, QStringLiteral("stats"));
                return !stats.isEmpty() && condition(stats);
            },
            timeoutMs);
    }

private:
    void _read()
    {
        m_pending.append(m_process.readAllStandardOutput());
        int end;
        while ((end = m_pending.indexOf('\n')) >= 0) {
            const QByteArray line = m_pending.left(end);
            m_pending.remove(0, end + 1);
            if (line.startsWith("LISTENING "))
                m_port = quint16(line.mid(10).toUInt());
            else if (line.startsWith("MSG ")) {
                const QJsonObject message = QJsonDocument::fromJson(line.mid(4)).object();
                m_messages.append(message);
                if (m_listener)
                    m_listener(message);
            }
        }
    }

    QProcess m_process;
    QByteArray m_pending;
    quint16 m_port = 0;
    QList<QJsonObject> m_messages;
    std::function<void(const QJsonObject&)> m_listener;
};

// Headless Chromium on one page, with its own profile folder; ends with the object.
class Browser
{
public:
    static QString program()
    {
        for (const char* name : { "chromium", "chromium-browser" }) {
            const QString found = QStandardPaths::findExecutable(QLatin1String(name));
            if (!found.isEmpty())
                return found;
        }
        return QString();
    }

    ~Browser()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(5000)) {
                m_process.kill();
                m_process.waitForFinished(2000);
            }
        }
    }

    bool start(const QString& url)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), m_profile.path());
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.setStandardOutputFile(m_profile.filePath(QStringLiteral("browser.log")));
        m_process.start(program(),
                        { QStringLiteral("--headless"), QStringLiteral("--no-sandbox"), QStringLiteral("--disable-gpu"),
                          QStringLiteral("--use-fake-device-for-media-stream"), QStringLiteral("--use-fake-ui-for-media-stream"),
                          QStringLiteral("--allow-loopback-in-peer-connection"),
                          QStringLiteral("--autoplay-policy=no-user-gesture-required"),
                          QStringLiteral("--disable-background-networking"), QStringLiteral("--disable-component-update"),
                          QStringLiteral("--disable-sync"), QStringLiteral("--no-first-run"), QStringLiteral("--no-default-browser-check"),
                          QStringLiteral("--disable-features=WebRtcHideLocalIpsWithMdns,MediaRouter,OptimizationHints,Translate"),
                          QStringLiteral("--remote-debugging-port=0"),
                          QStringLiteral("--user-data-dir=") + m_profile.filePath(QStringLiteral("profile")), url });
        return m_process.waitForStarted(15000);
    }
    qint64 pid() const { return m_process.processId(); }

private:
    QTemporaryDir m_profile;
    QProcess m_process;
};

// Carries a call's descriptions and candidates of this process to a page through the relay, and
// the page's to the call. The layer calls it on its own threads; the relay is reached on the
// thread that made this object.
class PageSignaling : public QObject, public kvrtc::SignalingInterface
{
public:
    PageSignaling(CallPageRelay* relay, const QString& page)
        : m_relay(relay)
        , m_page(page)
    {
    }

    void setCall(int callId) { m_callId = callId; }
    int offers() const { return m_offers; }

    void sendSDP(const int&, const std::string& type, const std::string& sdp) override
    {
        if (type == "offer")
            ++m_offers;
        _post({ { "type", QString::fromStdString(type) }, { "sdp", QString::fromStdString(sdp) } });
    }
    void sendICE(const int&, const int& sdpMLineIndex, const std::string& sdpMid, const std::string& candidate) override
    {
        _post({ { "type", "candidate" }, { "candidate", QString::fromStdString(candidate) },
                { "sdpMid", QString::fromStdString(sdpMid) }, { "sdpMLineIndex", sdpMLineIndex } });
    }

    // A message of the page for this call.
    void receive(const QJsonObject& message)
    {
        const QString type = message.value("type").toString();
        if (type == "offer" || type == "answer")
            kvrtc::ApiManager::instance()->setRemoteSessionDescription(m_callId, 0, type.toStdString(),
                                                                       message.value("sdp").toString().toStdString());
        else if (type == "candidate")
            kvrtc::ApiManager::instance()->addIceCandidate(m_callId, 0, message.value("sdpMLineIndex").toInt(),
                                                           message.value("sdpMid").toString().toStdString(),
                                                           message.value("candidate").toString().toStdString());
    }

private:
    void _post(const QJsonObject& message)
    {
        QMetaObject::invokeMethod(this, [this, message] { m_relay->send(m_page, message); }, Qt::QueuedConnection);
    }

    CallPageRelay* m_relay;
    QString m_page;
    std::atomic<int> m_callId { -1 };
    std::atomic<int> m_offers { 0 };
};
