/*
 * Runs a Node script as a component of the test XMPP server and steers it over HTTP. start() makes
 * a fresh secret, passes it in the environment and launches the script, which announces its
 * control port. From then on commands and queries go through control(), which adds that port and
 * the secret. Apart from push(), the commands drop the answer, so their failure shows only in the
 * warning PeerProcess logs.
 */
#include "tests/common/HubComponentStandIn.h"

#include "tests/common/ProsodyServer.h"
#include "tests/common/TestEnvironment.h"

#include <QJsonArray>

namespace {

QString componentScript()
{
    return sourceTree() + QStringLiteral("/tests/peers/cloud/hub-component.js");
}

} // namespace

HubComponentStandIn::~HubComponentStandIn()
{
    stop();
}

bool HubComponentStandIn::start(const ProsodyServer& server, const QString& hubNamespace)
{
    // The control port's secret: in the stand-in's environment, which only this user reads.
    m_controlSecret = PeerProcess::newControlSecret();
    // Begins with the test's own environment, so the script keeps variables such as PATH, and adds
    // the secret to it.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TESSARY_HUB_CONTROL_SECRET"), QString::fromLatin1(m_controlSecret));
    m_process.setEnvironment(environment);
    QStringList arguments { QStringLiteral("--service"), QStringLiteral("xmpp://127.0.0.1:%1").arg(server.componentPort()),
                            QStringLiteral("--domain"), QLatin1String(ProsodyServer::componentDomain), QStringLiteral("--secret"),
                            server.componentSecret(), QStringLiteral("--namespace"), hubNamespace };
    if (m_record)
        arguments << QStringLiteral("--record");
    // "control" is a required port: a script that announces none, or 0, counts as not started,
    // since nothing could steer it.
    if (m_process.start(componentScript(), arguments, { QStringLiteral("control") }))
        return true;
    m_error = m_process.errorText();
    return false;
}

QJsonValue HubComponentStandIn::control(const QByteArray& verb, const QByteArray& path, const QJsonValue& body)
{
    // A push of many stanzas takes its time.
    const QJsonValue answer = PeerProcess::control(m_process.port("control"), verb, path, body, 30000, m_controlSecret);
    // Undefined marks a failed request; as null it still converts to an empty object or array, so
    // callers need no check of their own.
    return answer.isUndefined() ? QJsonValue() : answer;
}

QString HubComponentStandIn::controlUrl() const
{
    // The port is 0 until start() has read it from the script.
    return QStringLiteral("http://127.0.0.1:%1").arg(m_process.port("control"));
}

void HubComponentStandIn::addHub(const QString& hubId, const QString& jid, const QString& name, const QString& status)
{
    control("POST", "/hubs",
            QJsonObject { { hubId, QJsonObject { { QStringLiteral("jid"), jid }, { QStringLiteral("name"), name },
                                                 { QStringLiteral("status"), status } } } });
}

void HubComponentStandIn::script(const QJsonObject& rule)
{
    control("POST", "/script", rule);
}

void HubComponentStandIn::clearScript()
{
    control("DELETE", "/script");
}

bool HubComponentStandIn::push(const QString& to, const QString& element, int count, const QJsonObject& options)
{
    // The options go in first, so a "to", "xml" or "count" among them is overwritten by the
    // parameters.
    QJsonObject body = options;
    body.insert(QStringLiteral("to"), to);
    body.insert(QStringLiteral("xml"), element);
    body.insert(QStringLiteral("count"), count);
    // A failed request reads as 0 sent. With count 3, an answer of {"sent": 2} gives false as
    // well.
    return control("POST", "/push", body).toObject().value(QStringLiteral("sent")).toInt() == count;
}

// An empty list means either that nothing was recorded or that the request failed.
QStringList HubComponentStandIn::_stanzas(const QByteArray& path)
{
    QStringList stanzas;
    for (const QJsonValue& value : control("GET", path).toArray())
        stanzas.append(value.toString());
    return stanzas;
}

QStringList HubComponentStandIn::received()
{
    return _stanzas("/received");
}

void HubComponentStandIn::clearReceived()
{
    control("DELETE", "/received");
}

QStringList HubComponentStandIn::sent()
{
    return _stanzas("/sent");
}

void HubComponentStandIn::clearSent()
{
    control("DELETE", "/sent");
}
