#pragma once

#include "network/rest/PlovantAPI.h"
#include "network/rest/records/HubWorkspaceInfo.h"
#include "tests/common/CloudClientSettings.h"
#include "tests/common/CloudStandIn.h"
#include "tests/common/OutputCapture.h"

#include <QMetaMethod>
#include <QObject>
#include <QSignalSpy>
#include <QStringList>
#include <QVariantList>

#include <memory>
#include <vector>

// The one answer of a response object: the name of the signal it emitted and its arguments.
struct Answer
{
    QByteArray signal;
    QVariantList arguments;
    int answers = 0; // how many answer signals fired in all (1 when all is well)

    QVariant argument(int index) const { return arguments.value(index); }
};

// Watches every answer signal of a response (upload progress aside) until the client has deleted
// it after its answer, so that a second answer would be counted too.
Answer answerOf(NetworkAPIResponse* response, int timeoutMs = 20000);

// Rules for the stand-in's script: the requests under pathPrefix (of method) answered with status
// and body (a string as it stands, any other value as JSON), or dropped.
QJsonObject answerRule(const char* method, const char* pathPrefix, int status, const QJsonValue& body);
QJsonObject dropRule(const char* pathPrefix);

// A signed-in client of the cloud stand-in, with a workspace of its own: the fixture of the
// endpoint tests. Start it from initTestCase.
class RestFixture
{
public:
    bool start();
    void reset(); // the stand-in back to its start, a fresh client with a fresh token

    CloudStandIn& standIn() { return m_standIn; }
    Plovant::PlovantAPI& api() { return *m_api; }
    QString token() const { return m_token; }

    // A new workspace through the client (its first board comes with it).
    Plovant::HubWorkspaceInfo createWorkspace(const QString& title = QStringLiteral("Workspace"));
    // reset(), then a new workspace: its id and the id of its first board.
    void resetWithWorkspace(QString* workspace, QString* board);
    // The only request the stand-in received since the last clearRequests (empty when not one).
    RecordedRequest onlyRequest();
    QJsonObject state();

private:
    CloudStandIn m_standIn;
    std::unique_ptr<Plovant::PlovantAPI> m_api;
    QString m_token;
};

// The base of the endpoint tests: their fixture, and the client and the stand-in it holds.
class RestTest : public QObject
{
protected:
    RestFixture m_fixture;
    Plovant::PlovantAPI& api() { return m_fixture.api(); }
    CloudStandIn& standIn() { return m_fixture.standIn(); }
};
