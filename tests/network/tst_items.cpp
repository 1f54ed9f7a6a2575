#include "network/rest/responses/AddItemResponse.h"
#include "network/rest/responses/DeleteItemResponse.h"
#include "network/rest/responses/DeleteItemsResponse.h"
#include "network/rest/responses/GetBoardResponse.h"
#include "network/rest/responses/UpdateItemResponse.h"
#include "network/rest/responses/UpdateItemsResponse.h"
#include "tests/common/TestEnvironment.h"
#include "tests/network/RestTestSupport.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QTest>

using namespace Plovant;

// The item endpoints, single and bulk, against the cloud stand-in.
class TestItems : public RestTest
{
    Q_OBJECT

private:
    // Overwritten by init() before each test function and each data row, so an id read from them
    // must not be kept across tests.
    QString m_workspace;
    QString m_board;

    // Returns the uuid from the second signal argument without checking for success; a failed add
    // yields an empty id. The request stays in the recording, hence the clearRequests() that
    // follows in the callers.
    QString addItem(const QString& content)
    {
        const Answer answer = answerOf(api().addItem(m_workspace, m_board, content));
        return answer.argument(1).value<BoardItemCreationResponse>().uuid();
    }

    // The items of the board as the service holds them: id to content.
    QMap<QString, QString> storedItems()
    {
        // Reads back through getBoard(), which is itself a request: calling this before
        // onlyRequest() would spoil that check.
        QMap<QString, QString> items;
        const Answer answer = answerOf(api().getBoard(m_workspace, m_board));
        for (const BoardItem& item : answer.argument(0).value<HubBoardInfo>().items())
            items.insert(item.uuid(), item.content());
        return items;
    }

    // Recorded paths carry the "/canvas/api" prefix, while the scripted rules in outcomes_data()
    // are written without it.
    QByteArray itemsPath() const { return "/canvas/api/sec/hub/workspaces/" + m_workspace.toUtf8() + "/boards/" + m_board.toUtf8() + "/items"; }

private slots:
    // If this fails, Qt Test runs none of the test functions.
    void initTestCase() { QVERIFY(m_fixture.start()); }

    void init()
    {
        // The tests count on a clean start here: the add test calls onlyRequest() without clearing
        // first, and rows without a rule need none left over from an earlier row.
        m_fixture.resetWithWorkspace(&m_workspace, &m_board);
        QVERIFY(!m_board.isEmpty());
    }

    void addSendsTheContentAsOneText()
    {
        const QString content = QString::fromUtf8(readWholeFile(QFINDTESTDATA("data/item-content.json")));
        // Stops at a missing or empty data file, which would otherwise make the content
        // comparisons below meaningless.
        QVERIFY(!content.isEmpty());
        const Answer answer = answerOf(api().addItem(m_workspace, m_board, content));
        QCOMPARE(answer.signal, QByteArray("itemAdded"));
        QCOMPARE(answer.argument(0).toBool(), true);
        const auto created = answer.argument(1).value<BoardItemCreationResponse>();
        QVERIFY(!created.uuid().isEmpty());
        QVERIFY(created.creationTs() > 0);

        const RecordedRequest sent = m_fixture.onlyRequest();
        QCOMPARE(sent.method + ' ' + sent.path, "POST " + itemsPath());
        QCOMPARE(sent.header("Content-Type"), QByteArray("application/json"));
        // Compared byte for byte, so key order, spacing and escaping of the body all count.
        QCOMPARE(sent.body, readWholeFile(QFINDTESTDATA("data/add-item-body.json")));
        // What the service stores is the text the engine gave, unchanged.
        QCOMPARE(storedItems().value(created.uuid()), content);
    }

    void updateAndDeleteOneItem()
    {
        const QString id = addItem(R"({"type":1})");
        standIn().clearRequests();
        const QString content = QString::fromUtf8(readWholeFile(QFINDTESTDATA("data/update-item-content.json")));
        Answer answer = answerOf(api().updateItem(m_workspace, m_board, id, content));
        QCOMPARE(answer.signal, QByteArray("itemUpdated"));
        QCOMPARE(answer.argument(0).toBool(), true);
        // The id comes back as a QByteArray, whereas the add reports it as a QString inside a
        // record.
        QCOMPARE(answer.argument(1).toByteArray(), id.toUtf8());
        QVERIFY(answer.argument(2).toLongLong() > 0);
        RecordedRequest sent = m_fixture.onlyRequest();
        QCOMPARE(sent.method + ' ' + sent.path, "PUT " + itemsPath() + '/' + id.toUtf8());
        QCOMPARE(sent.body, readWholeFile(QFINDTESTDATA("data/update-item-body.json")));

        standIn().clearRequests();
        answer = answerOf(api().deleteItem(m_workspace, m_board, id));
        QCOMPARE(answer.signal, QByteArray("itemDeleted"));
        QCOMPARE(answer.argument(0).toBool(), true);
        sent = m_fixture.onlyRequest();
        QCOMPARE(sent.method + ' ' + sent.path, "DELETE " + itemsPath() + '/' + id.toUtf8());
        // A single deletion names its item in the path alone, so it has neither a body nor a
        // content type. The bulk deletion differs in both.
        QVERIFY(!sent.hasHeader("Content-Type"));
        QCOMPARE(sent.bodyLength, 0);
        QVERIFY(storedItems().isEmpty());
    }

    void bulkUpdateAndDelete()
    {
        const QString first = addItem(R"({"n":1})");
        const QString second = addItem(R"({"n":2})");
        standIn().clearRequests();

        // Ids and contents are paired by position: first gets "one", second gets "two".
        Answer answer = answerOf(api().updateItems(m_workspace, m_board, { first, second }, { R"({"n":"one"})", R"({"n":"two"})" }));
        QCOMPARE(answer.signal, QByteArray("itemsUpdated"));
        QCOMPARE(answer.argument(0).toBool(), true);
        RecordedRequest sent = m_fixture.onlyRequest();
        QCOMPARE(sent.method + ' ' + sent.path, "PUT " + itemsPath() + "/bulk");
        // Each content travels as a JSON string, not as a nested object, which is why its quotes
        // are escaped. The entries keep the order of the id list.
        QCOMPARE(sent.body, "[{\"content\":\"{\\\"n\\\":\\\"one\\\"}\",\"uuid\":\"" + first.toUtf8() + "\"},"
                            "{\"content\":\"{\\\"n\\\":\\\"two\\\"}\",\"uuid\":\"" + second.toUtf8() + "\"}]");
        // Swapped pairs would show "one" here.
        QCOMPARE(storedItems().value(second), QString(R"({"n":"two"})"));

        // A bulk deletion naming nothing is sent as such; the service answers it as the deletion of
        // an unknown item (404), which is no success.
        standIn().clearRequests();
        answer = answerOf(api().deleteItems(m_workspace, m_board, {}));
        QCOMPARE(answer.argument(0).toBool(), false);
        sent = m_fixture.onlyRequest();
        QCOMPARE(sent.method + ' ' + sent.path, "DELETE " + itemsPath() + "/bulk");
        QCOMPARE(sent.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(sent.body, QByteArray("[]"));

        standIn().clearRequests();
        // Both items still exist after the refused empty deletion, so this one can succeed.
        answer = answerOf(api().deleteItems(m_workspace, m_board, { first, second }));
        QCOMPARE(answer.signal, QByteArray("itemsDeleted"));
        QCOMPARE(answer.argument(0).toBool(), true);
        QCOMPARE(m_fixture.onlyRequest().body, "[\"" + first.toUtf8() + "\",\"" + second.toUtf8() + "\"]");
        QVERIFY(storedItems().isEmpty());
    }

    void bulkUpdateWithListsOfDifferentLengthsIsRefused()
    {
        const QString first = addItem(R"({"n":1})");
        standIn().clearRequests();
        // Has to exist before the call, or the warning would be missed.
        MessageCapture warnings;
        const Answer answer = answerOf(api().updateItems(m_workspace, m_board, { first, "phantom" }, { R"({"n":9})" }));
        QCOMPARE(answer.signal, QByteArray("itemsUpdated"));
        QCOMPARE(answer.argument(0).toBool(), false);
        QVERIFY(warnings.contains("2 item ids for 1 contents"));
        // The lengths are compared before anything is sent, so the valid first pair is not applied
        // either and the item keeps its 1. The caller still gets its signal, with false.
        QCOMPARE(standIn().requests().size(), 0);
        QCOMPARE(storedItems().value(first), QString(R"({"n":1})"));
    }

    void outcomes_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QJsonObject>("rule");
        QTest::addColumn<QVariantList>("expected");

        auto answer = [](const char* method, int status, const QJsonValue& body) {
            // The prefix stops before the ids because Qt Test calls the data function before
            // init() has set them for the rows.
            return answerRule(method, "/sec/hub/workspaces/", status, body);
        };
        const QJsonObject drop = dropRule("/sec/hub/workspaces/");
        const QVariantList failedAdd { false, QString(), qint64(0) };

        QTest::newRow("add answered with uuid and creationTs")
            << "add" << answer("POST", 201, QJsonObject { { "uuid", "i-9" }, { "creationTs", 17 } }) << QVariantList { true, "i-9", qint64(17) };
        // An add needs both fields: despite the 201, the missing creationTs makes it a failure and
        // "i-9" is not passed on.
        QTest::newRow("add answered with the uuid only") << "add" << answer("POST", 201, QJsonObject { { "uuid", "i-9" } }) << failedAdd;
        QTest::newRow("add answered with a body that is not JSON") << "add" << answer("POST", 201, "created") << failedAdd;
        QTest::newRow("add refused with 500") << "add" << answer("POST", 500, QJsonObject()) << failedAdd;
        QTest::newRow("add unreachable") << "add" << drop << failedAdd;
        QTest::newRow("update of an unknown item") << "update" << QJsonObject() << QVariantList { false, QByteArray(), qlonglong(0) };
        // An update is judged more leniently than an add: the 200 alone makes it a success, with
        // an empty id and 0 for the fields not found.
        QTest::newRow("update answered without its fields")
            << "update" << answer("PUT", 200, QJsonObject { { "uuid", "x" } }) << QVariantList { true, QByteArray(), qlonglong(0) };
        QTest::newRow("delete of an unknown item") << "delete" << QJsonObject() << QVariantList { false };
        QTest::newRow("bulk update of an unknown item") << "updateMany" << QJsonObject() << QVariantList { false };
        QTest::newRow("bulk delete unreachable") << "deleteMany" << drop << QVariantList { false };
        // Redirects are not followed: a 3xx answer is no success.
        auto redirect = [](const char* method) {
            return QJsonObject { { "method", method }, { "pathPrefix", "/sec/hub/workspaces/" }, { "status", 302 },
                                 { "headers", QJsonObject { { "Location", "https://elsewhere.test/moved" } } }, { "body", "" } };
        };
        QTest::newRow("add redirected") << "add" << redirect("POST") << failedAdd;
        QTest::newRow("update redirected") << "update" << redirect("PUT") << QVariantList { false, QByteArray(), qlonglong(0) };
        QTest::newRow("delete redirected deletes nothing") << "delete" << redirect("DELETE") << QVariantList { false };
        QTest::newRow("bulk update redirected") << "updateMany" << redirect("PUT") << QVariantList { false };
        QTest::newRow("bulk delete redirected") << "deleteMany" << redirect("DELETE") << QVariantList { false };
    }

    void outcomes()
    {
        QFETCH(QString, operation);
        QFETCH(QJsonObject, rule);
        QFETCH(QVariantList, expected);
        if (!rule.isEmpty())
            standIn().script(rule);

        // Well formed but never added to the fresh board, so unscripted rows meet an unknown item.
        const QString unknown = "00000000-0000-4000-8000-000000000000";
        Answer answer;
        if (operation == "add") {
            answer = answerOf(api().addItem(m_workspace, m_board, "{}"));
            const auto record = answer.argument(1).value<BoardItemCreationResponse>();
            // Unpacks the record into plain values the table can list: the first row becomes true,
            // "i-9", 17.
            answer.arguments = { answer.argument(0), record.uuid(), record.creationTs() };
        } else if (operation == "update") {
            answer = answerOf(api().updateItem(m_workspace, m_board, unknown, "{}"));
        } else if (operation == "delete") {
            answer = answerOf(api().deleteItem(m_workspace, m_board, unknown));
        } else if (operation == "updateMany") {
            answer = answerOf(api().updateItems(m_workspace, m_board, { unknown }, { "{}" }));
        } else if (operation == "deleteMany") {
            answer = answerOf(api().deleteItems(m_workspace, m_board, { unknown }));
        }
        // Failures too must be reported exactly once, including a dropped connection.
        QCOMPARE(answer.answers, 1);
        QCOMPARE(answer.arguments, expected);
    }
};

// The Q_OBJECT class is defined in a source file, so its moc code has to be included after the
// class.
TESSARY_TEST_MAIN(TestItems, QCoreApplication)
#include "tst_items.moc"
