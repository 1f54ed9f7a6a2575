#include "network/rest/records/HubDataObject.h"
#include "network/rest/responses/CreateWorkspaceResponse.h"
#include "network/rest/responses/DeleteWorkspaceResponse.h"
#include "network/rest/responses/DuplicateWorkspaceResponse.h"
#include "network/rest/responses/GetWorkspaceResponse.h"
#include "network/rest/responses/GrantAccessResponse.h"
#include "network/rest/responses/LeaveWorkspaceResponse.h"
#include "network/rest/responses/ListWorkspacesResponse.h"
#include "network/rest/responses/SaveWorkspaceResponse.h"
#include "network/rest/responses/UpdateWorkspaceResponse.h"
#include "tests/common/TestEnvironment.h"
#include "tests/network/RestTestSupport.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QTest>

using namespace Plovant;

// The workspace endpoints against the cloud stand-in.
class TestWorkspaces : public RestTest
{
    Q_OBJECT

private:
    // Keeps the order of the list, so comparing the result checks order and count as well as the
    // names. An empty list gives an empty result.
    static QStringList titles(const QList<HubWorkspaceInfo>& workspaces)
    {
        QStringList result;
        for (const HubWorkspaceInfo& workspace : workspaces)
            result.append(workspace.title());
        return result;
    }

private slots:
    // Qt Test runs this once before the tests; if the start fails, none of them runs.
    void initTestCase() { QVERIFY(m_fixture.start()); }
    // Qt Test calls this before each test function and again before each data row, so a rule
    // scripted by one row of outcomes() relies on this reset not to reach the next.
    void init() { m_fixture.reset(); }

    void createSendsItsBodyAndGivesTheRecord()
    {
        // Quotes, a backslash and non-ASCII letters make the title pass through JSON escaping and
        // UTF-8 in both directions. The title and the size are also part of the expected body
        // file, so change them together.
        const QString title = QString::fromUtf8("Plan \"Q3\" \\ Überblick ✓");
        const Answer answer = answerOf(api().createWorkspace(title, "", 1920, 1080));
        QCOMPARE(answer.signal, QByteArray("workspaceCreated"));
        // One call must give one answer; a response that signalled twice would fail here.
        QCOMPARE(answer.answers, 1);
        const auto workspace = answer.argument(0).value<HubWorkspaceInfo>();
        QVERIFY(!workspace.uuid().isEmpty());
        QCOMPARE(workspace.title(), title);
        QCOMPARE(workspace.description(), QString());
        QCOMPARE(workspace.width(), 1920);
        QCOMPARE(workspace.ownerHubId(), QString("hub-test-1"));
        // The call asks for no board, yet the new workspace comes with one.
        QCOMPARE(workspace.boards().size(), 1);

        const RecordedRequest sent = m_fixture.onlyRequest();
        QCOMPARE(sent.method, QByteArray("POST"));
        QCOMPARE(sent.path, QByteArray("/canvas/api/sec/hub/workspaces"));
        QCOMPARE(sent.header("Content-Type"), QByteArray("application/json"));
        // The expected token goes through recordedSecret too, because the record holds the header
        // in that form.
        QCOMPARE(sent.header("X-Api-Token"), CloudStandIn::recordedSecret(m_fixture.token().toUtf8()));
        QCOMPARE(sent.header("X-Version"), QByteArray("v1.1.0.13"));
        // Compared as bytes, so key order, spacing and escaping all count. Only the file is
        // trimmed, which lets it end in a newline.
        QCOMPARE(sent.body, readWholeFile(QFINDTESTDATA("data/create-workspace-body.json")).trimmed());
    }

    void workspaceLifecycle()
    {
        const HubWorkspaceInfo workspace = m_fixture.createWorkspace("First");
        const QString id = workspace.uuid();

        Answer answer = answerOf(api().listWorkspaces());
        QCOMPARE(answer.signal, QByteArray("workspacesRetrieved"));
        QCOMPARE(titles(answer.argument(0).value<QList<HubWorkspaceInfo>>()), QStringList({ "First" }));

        answer = answerOf(api().getWorkspace(id));
        QCOMPARE(answer.signal, QByteArray("workspaceRetrieved"));
        QCOMPARE(answer.argument(0).value<HubWorkspaceInfo>().uuid(), id);

        // The list and get above are on record as well; without clearing, the update's request
        // would not be the only one.
        standIn().clearRequests();
        answer = answerOf(api().updateWorkspace(id, "Renamed", "new description"));
        QCOMPARE(answer.signal, QByteArray("boardUpdated"));
        QCOMPARE(answer.argument(0).value<HubWorkspaceInfo>().title(), QString("Renamed"));
        RecordedRequest sent = m_fixture.onlyRequest();
        QCOMPARE(sent.method + ' ' + sent.path, "PUT /canvas/api/sec/hub/workspaces/" + id.toUtf8());
        // QJsonObject writes its keys in sorted order, so "description" comes before "title"
        // whatever the order of the arguments.
        QCOMPARE(sent.body, QByteArray(R"({"description":"new description","title":"Renamed"})"));

        standIn().clearRequests();
        answer = answerOf(api().duplicateWorkspace(id, "Copy", ""));
        QCOMPARE(answer.signal, QByteArray("workspaceDuplicated"));
        const QString copyId = answer.argument(0).value<HubWorkspaceInfo>().uuid();
        QVERIFY(!copyId.isEmpty() && copyId != id);
        sent = m_fixture.onlyRequest();
        QCOMPARE(sent.path, QByteArray("/canvas/api/sec/hub/workspaces/copy"));
        // The source's id travels in the body; the path ends in a fixed "copy" and names no
        // workspace.
        QCOMPARE(sent.body, QByteArray(R"({"description":"","sourceWorkspaceUuid":")" + id.toUtf8() + R"(","title":"Copy"})"));

        standIn().clearRequests();
        answer = answerOf(api().saveWorkspace(id));
        QCOMPARE(answer.signal, QByteArray("workspaceSaved"));
        QCOMPARE(answer.argument(0).toBool(), true);
        sent = m_fixture.onlyRequest();
        QCOMPARE(sent.method + ' ' + sent.path, "PUT /canvas/api/sec/hub/workspaces/" + id.toUtf8() + "/save");
        // A save sends no body, so it must not announce a content type either.
        QVERIFY(!sent.hasHeader("Content-Type"));
        QCOMPARE(sent.bodyLength, 0);

        answer = answerOf(api().deleteWorkspace(id));
        QCOMPARE(answer.signal, QByteArray("workspaceDeleted"));
        QCOMPARE(answer.argument(0).toBool(), true);
        answer = answerOf(api().getWorkspace(id));
        QCOMPARE(answer.signal, QByteArray("errorRetrievingWorkspace"));
        QCOMPARE(answer.argument(0).toInt(), 404);
        // Deleting again is answered with false, while the get of the same deleted id gives an
        // error signal with 404.
        answer = answerOf(api().deleteWorkspace(id));
        QCOMPARE(answer.argument(0).toBool(), false);
    }

    void sharingWithAnotherHub()
    {
        const QString id = m_fixture.createWorkspace("Shared").uuid();
        PlovantAPI other(cloudClientSettings(standIn()));
        other.setApiToken(standIn().issueToken("TSY-TEST-0002"));

        // Has to come before the grant: the workspace exists but is not shared yet, which gives
        // 403, not the 404 of an unknown id.
        QCOMPARE(answerOf(other.getWorkspace(id)).argument(0).toInt(), 403);
        Answer answer = answerOf(api().grantAccess(id, "hub-test-2"));
        QCOMPARE(answer.signal, QByteArray("boardUpdated"));
        // A grant shares the signal boardUpdated with updateWorkspace but carries no argument,
        // where an update carries the workspace.
        QCOMPARE(answer.arguments.size(), 0);
        // The create and the refused get are on record too, so the grant's request is taken as the
        // last one.
        const RecordedRequest sent = standIn().requests().last();
        QCOMPARE(sent.path, "/canvas/api/sec/hub/workspaces/" + id.toUtf8() + "/grant-access");
        QCOMPARE(sent.body, QByteArray(R"({"hubId":"hub-test-2"})"));

        answer = answerOf(api().getWorkspace(id));
        const QList<HubDataObject*> hubs = answer.argument(0).value<HubWorkspaceInfo>().connectedHubs();
        // Only the hub that was granted access is listed; the owner is not counted.
        QCOMPARE(hubs.size(), 1);
        QCOMPARE(hubs.first()->name(), QString("Second hub"));

        QCOMPARE(titles(answerOf(other.listWorkspaces()).argument(0).value<QList<HubWorkspaceInfo>>()), QStringList({ "Shared" }));
        answer = answerOf(other.leaveWorkspace(id));
        QCOMPARE(answer.signal, QByteArray("workspaceLeft"));
        QCOMPARE(answer.argument(0).toBool(), true);
        // Read before the next list call, whose own request would then be the last.
        QCOMPARE(standIn().requests().last().method, QByteArray("DELETE"));
        QCOMPARE(titles(answerOf(other.listWorkspaces()).argument(0).value<QList<HubWorkspaceInfo>>()), QStringList());
    }

    void outcomes_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QJsonObject>("rule");
        QTest::addColumn<QByteArray>("signal");
        QTest::addColumn<QVariant>("expected");

        auto answer = [](const char* method, int status, const QJsonValue& body) {
            return answerRule(method, "/sec/hub/workspaces", status, body);
        };
        const QJsonObject drop = dropRule("/sec/hub/workspaces");
        // Has no hubOwner, so its row expects an error although the status is 201.
        const QJsonObject withoutOwner { { "uuid", "w" }, { "title", "t" }, { "description", "" }, { "creationTs", 1 },
                                         { "lastModificationTs", 1 }, { "width", 1 }, { "height", 1 }, { "draft", false } };

        QTest::newRow("get of an unknown id gives 404") << "get" << QJsonObject() << QByteArray("errorRetrievingWorkspace") << QVariant(404);
        // The server's status here is 200; the 600 comes from the client, for a body it cannot
        // read.
        QTest::newRow("get of a body that is not JSON gives 600")
            << "get" << answer("GET", 200, "<html/>") << QByteArray("errorRetrievingWorkspace") << QVariant(600);
        QTest::newRow("create 201 with an empty body gives 600")
            << "create" << answer("POST", 201, "") << QByteArray("errorCreatingWorkspace") << QVariant(600);
        QTest::newRow("create without hubOwner gives 600")
            << "create" << answer("POST", 201, withoutOwner) << QByteArray("errorCreatingWorkspace") << QVariant(600);
        QTest::newRow("create refused with 500")
            << "create" << answer("POST", 500, QJsonObject()) << QByteArray("errorCreatingWorkspace") << QVariant(500);
        QTest::newRow("empty list") << "list" << answer("GET", 200, QJsonObject { { "workspaces", QJsonArray() } })
                                    << QByteArray("workspacesRetrieved") << QVariant(0);
        QTest::newRow("list of a body that is not JSON is empty, never 600")
            << "list" << answer("GET", 200, "oops") << QByteArray("workspacesRetrieved") << QVariant(0);
        // This 0 is an error code for a call that got no HTTP status; in the two rows above, 0 is
        // a count.
        QTest::newRow("list unreachable gives 0") << "list" << drop << QByteArray("errorRetrievingWorkspaces") << QVariant(0);
        QTest::newRow("update refused with 412")
            << "update" << answer("PUT", 412, QJsonObject()) << QByteArray("errorUpdatingBoard") << QVariant(412);
        QTest::newRow("duplicate of an unknown source gives 404")
            << "duplicate" << QJsonObject() << QByteArray("errorDuplicatingWorkspace") << QVariant(404);
        // outcomes() creates a workspace before it grants access; the rule is for PUT, so it does
        // not match the POST of a create.
        QTest::newRow("grant 204 without a body") << "grant" << answer("PUT", 204, "") << QByteArray("boardUpdated") << QVariant();
        QTest::newRow("grant to an unknown hub gives 404") << "grant" << QJsonObject() << QByteArray("errorUpdatingBoard") << QVariant(404);
        // Delete, leave and save report failure through their usual signal with false, so the
        // status does not show in the first argument.
        QTest::newRow("delete refused with 500") << "delete" << answer("DELETE", 500, "") << QByteArray("workspaceDeleted") << QVariant(false);
        QTest::newRow("leave unreachable") << "leave" << drop << QByteArray("workspaceLeft") << QVariant(false);
        QTest::newRow("save refused with 404") << "save" << answer("PUT", 404, "") << QByteArray("workspaceSaved") << QVariant(false);
        // Redirects are not followed: a 3xx answer is no success.
        auto redirect = [](const char* method) {
            // Written out by hand because the rule needs a Location header. Following it would
            // lead to another host, and the 302 expected below would not come back.
            return QJsonObject { { "method", method }, { "pathPrefix", "/sec/hub/workspaces" }, { "status", 302 },
                                 { "headers", QJsonObject { { "Location", "https://elsewhere.test/moved" } } }, { "body", "" } };
        };
        QTest::newRow("delete redirected deletes nothing") << "delete" << redirect("DELETE") << QByteArray("workspaceDeleted") << QVariant(false);
        QTest::newRow("leave redirected") << "leave" << redirect("DELETE") << QByteArray("workspaceLeft") << QVariant(false);
        QTest::newRow("save redirected") << "save" << redirect("PUT") << QByteArray("workspaceSaved") << QVariant(false);
        QTest::newRow("list redirected gives 302") << "list" << redirect("GET") << QByteArray("errorRetrievingWorkspaces") << QVariant(302);
        QTest::newRow("get redirected gives 302") << "get" << redirect("GET") << QByteArray("errorRetrievingWorkspace") << QVariant(302);
        QTest::newRow("create redirected gives 302") << "create" << redirect("POST") << QByteArray("errorCreatingWorkspace") << QVariant(302);
        QTest::newRow("grant redirected gives 302") << "grant" << redirect("PUT") << QByteArray("errorUpdatingBoard") << QVariant(302);
    }

    void outcomes()
    {
        QFETCH(QString, operation);
        QFETCH(QJsonObject, rule);
        QFETCH(QByteArray, signal);
        QFETCH(QVariant, expected);
        // The rule must be in place before the call below is made.
        if (!rule.isEmpty())
            standIn().script(rule);

        const QString unknown = "00000000-0000-4000-8000-000000000000";
        NetworkAPIResponse* response = nullptr;
        if (operation == "get")
            response = api().getWorkspace(unknown);
        else if (operation == "create")
            response = api().createWorkspace("t", "d", 10, 10);
        else if (operation == "list")
            response = api().listWorkspaces();
        else if (operation == "update")
            response = api().updateWorkspace(unknown, "t", "d");
        else if (operation == "duplicate")
            response = api().duplicateWorkspace(unknown, "t", "d");
        else if (operation == "grant")
            response = api().grantAccess(m_fixture.createWorkspace().uuid(), "hub-nobody");
        else if (operation == "delete")
            response = api().deleteWorkspace(unknown);
        else if (operation == "leave")
            response = api().leaveWorkspace(unknown);
        else if (operation == "save")
            response = api().saveWorkspace(unknown);
        // An operation name that no branch knows leaves the pointer null and stops the row here,
        // before answerOf uses it.
        QVERIFY(response);

        const Answer answer = answerOf(response);
        QCOMPARE(answer.signal, signal);
        QCOMPARE(answer.answers, 1);
        // A list of workspaces is compared by its size alone.
        if (signal == "workspacesRetrieved")
            QCOMPARE(answer.argument(0).value<QList<HubWorkspaceInfo>>().size(), expected.toInt());
        else if (expected.isValid())
            QCOMPARE(answer.argument(0), expected);
    }

    void requestBeforeSignInCarriesAnEmptyToken()
    {
        PlovantAPI fresh(cloudClientSettings(standIn()));
        const Answer answer = answerOf(fresh.listWorkspaces());
        QCOMPARE(answer.signal, QByteArray("errorRetrievingWorkspaces"));
        QCOMPARE(answer.argument(0).toInt(), 401);
        const RecordedRequest sent = m_fixture.onlyRequest();
        // Asked separately, since an empty value alone would not show that the header was sent.
        QVERIFY(sent.hasHeader("X-Api-Token"));
        QCOMPARE(sent.header("X-Api-Token"), QByteArray());
    }

    void unreachableServiceGivesZero()
    {
        auto settings = cloudClientSettings(standIn());
        settings.host = "https://127.0.0.1:1/canvas/api";
        PlovantAPI unreachable(settings);
        const Answer answer = answerOf(unreachable.getWorkspace("w"));
        QCOMPARE(answer.signal, QByteArray("errorRetrievingWorkspace"));
        QCOMPARE(answer.argument(0).toInt(), 0);
    }

    void idsNeverChangeThePath()
    {
        // The slashes must go out as %2F to keep the id a single path segment. Sent as they are,
        // the dots would resolve to /canvas/api/sec/hub/login, a different endpoint.
        Answer answer = answerOf(api().getWorkspace("a/../../login"));
        QCOMPARE(answer.argument(0).toInt(), 404);
        QCOMPARE(m_fixture.onlyRequest().path, QByteArray("/canvas/api/sec/hub/workspaces/a%2F..%2F..%2Flogin"));

        standIn().clearRequests();
        // ".." has no slash to encode and would name the parent path, so the client answers false
        // without sending anything.
        answer = answerOf(api().deleteWorkspace(".."));
        QCOMPARE(answer.signal, QByteArray("workspaceDeleted"));
        QCOMPARE(answer.argument(0).toBool(), false);
        // An empty id would leave only the path of the whole collection; the call ends with 0,
        // again without a request.
        answer = answerOf(api().getWorkspace(""));
        QCOMPARE(answer.argument(0).toInt(), 0);
        QCOMPARE(standIn().requests().size(), 0);
    }
};

// The moc file included next holds the meta-object code for the Q_OBJECT class declared in this
// .cpp; Qt Test finds the test slots through it.
TESSARY_TEST_MAIN(TestWorkspaces, QCoreApplication)
#include "tst_workspaces.moc"
