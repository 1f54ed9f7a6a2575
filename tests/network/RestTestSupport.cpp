#include "tests/network/RestTestSupport.h"

#include "network/rest/responses/CreateWorkspaceResponse.h"

#include <QJsonObject>
#include <QtTest>

Answer answerOf(NetworkAPIResponse* response, int timeoutMs)
{
    Answer answer;
    if (!response)
        return answer;
    std::vector<std::pair<QByteArray, std::unique_ptr<QSignalSpy>>> spies;
    const QMetaObject* type = response->metaObject();
    for (int i = NetworkAPIResponse::staticMetaObject.methodCount(); i < type->methodCount(); ++i) {
        const QMetaMethod method = type->method(i);
        if (method.methodType() != QMetaMethod::Signal || method.name() == "uploadProgress")
            continue;
        const QByteArray signature = "2" + method.methodSignature();
        spies.emplace_back(method.name(), std::make_unique<QSignalSpy>(response, signature.constData()));
    }
    auto fired = [&spies]() {
        int count = 0;
        for (const auto& spy : spies)
            count += spy.second->count();
        return count;
    };
    QElapsedTimer clock;
    clock.start();
    while (fired() == 0 && clock.elapsed() < timeoutMs)
        QTest::qWait(5);
    QTest::qWait(30);
    answer.answers = fired();
    for (const auto& spy : spies) {
        if (spy.second->count() > 0) {
            answer.signal = spy.first;
            answer.arguments = spy.second->first();
            break;
        }
    }
    delete response;
    return answer;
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
    m_standIn.clearRequests();
    return answer.argument(0).value<Plovant::HubWorkspaceInfo>();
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
