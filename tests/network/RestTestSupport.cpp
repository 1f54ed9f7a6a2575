#include "tests/network/RestTestSupport.h"

#include "network/rest/responses/CreateWorkspaceResponse.h"

#include <QPointer>

#include <QJsonObject>
#include <QJsonValue>
#include <QSignalSpy>
#include <QTest>

Answer answerOf(NetworkAPIResponse* response, int timeoutMs)
{
    Answer answer;
    if (!response)
        return answer;
    std::vector<std::pair<QByteArray, std::unique_ptr<QSignalSpy>>> spies;
    const QMetaObject* type = response->metaObject();
    // Starting at the base class's method count leaves out the signals of QObject and
    // NetworkAPIResponse, such as destroyed, which would otherwise count as answers.
    for (int i = NetworkAPIResponse::staticMetaObject.methodCount(); i < type->methodCount(); ++i) {
        const QMetaMethod method = type->method(i);
        if (method.methodType() != QMetaMethod::Signal || method.name() == "uploadProgress")
            continue;
        // QSignalSpy's string constructor wants what the SIGNAL macro yields: a "2" before the
        // signature.
        const QByteArray signature = "2" + method.methodSignature();
        spies.emplace_back(method.name(), std::make_unique<QSignalSpy>(response, signature.constData()));
    }
    // The client deletes a response once it has answered: every answer it gave is in by then.
    QPointer<NetworkAPIResponse> alive(response);
    QSignalSpy destroyed(response, &QObject::destroyed);
    if (!destroyed.wait(timeoutMs))
        qWarning() << "The response did not answer and go within" << timeoutMs << "ms";
    for (const auto& spy : spies) {
        answer.answers += spy.second->count();
        // Picks the first signal in declaration order, not in time; answers above 1 shows that
        // more came.
        if (answer.signal.isEmpty() && spy.second->count() > 0) {
            answer.signal = spy.first;
            answer.arguments = spy.second->first();
        }
    }
    // The pointer is null once the client has deleted the response, and deleting null does
    // nothing; after a time-out this frees it.
    delete alive.data();
    return answer;
}

QJsonObject answerRule(const char* method, const char* pathPrefix, int status, const QJsonValue& body)
{
    QJsonObject rule { { "method", method }, { "pathPrefix", pathPrefix }, { "status", status } };
    rule.insert(body.isString() ? "body" : "json", body);
    return rule;
}

QJsonObject dropRule(const char* pathPrefix)
{
    return QJsonObject { { "pathPrefix", pathPrefix }, { "action", "drop" }, { "times", -1 } };
}

bool RestFixture::start()
{
    if (!m_standIn.start()) {
        qWarning() << m_standIn.errorText();
        return false;
    }
    reset();
    return true;
}

void RestFixture::reset()
{
    m_standIn.reset();
    m_api = std::make_unique<Plovant::PlovantAPI>(cloudClientSettings(m_standIn));
    m_token = m_standIn.issueToken();
    m_api->setApiToken(m_token);
}

Plovant::HubWorkspaceInfo RestFixture::createWorkspace(const QString& title)
{
    const Answer answer = answerOf(m_api->createWorkspace(title, QStringLiteral("made by the test"), 1920, 1080));
    if (answer.signal != "workspaceCreated")
        qWarning() << "No workspace:" << answer.signal << answer.arguments;
    // Drops the creation from the record, so that a following onlyRequest counts the test's own
    // requests.
    m_standIn.clearRequests();
    return answer.argument(0).value<Plovant::HubWorkspaceInfo>();
}

void RestFixture::resetWithWorkspace(QString* workspace, QString* board)
{
    reset();
    const Plovant::HubWorkspaceInfo created = createWorkspace();
    *workspace = created.uuid();
    *board = created.boards().value(0).uuid();
}

RecordedRequest RestFixture::onlyRequest()
{
    const auto requests = m_standIn.requests();
    if (requests.size() != 1) {
        qWarning() << "Expected one request, the stand-in has" << requests.size();
        return RecordedRequest();
    }
    return requests.first();
}

QJsonObject RestFixture::state()
{
    return m_standIn.control("GET", "/state").toObject();
}
