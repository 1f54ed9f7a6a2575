/*
 * Builds AddItemRequest objects from a base URL and two ids and compares the encoded URL, without
 * sending anything. Each function ending in _data fills a table, and Qt Test runs the function of
 * the same name once per row, which reads its columns by name through QFETCH. One table varies the
 * base, the other the id, so a wrong result points at one of the two inputs.
 */
#include "network/rest/Endpoints.h"
#include "tests/common/TestEnvironment.h"

#include <QTest>

namespace {

// A request with the two placeholders most endpoints have.
using BoardRequest = Plovant::AddItemRequest;

} // namespace

// How a request's URL is made from the base URL, the path and the ids it is given.
class TestRestRequest : public QObject
{
    Q_OBJECT

private slots:
    void pathFollowsTheBaseText_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("plain base") << "https://cloud.tessary.test/canvas/api" << QByteArray("https://cloud.tessary.test/canvas/api/sec/hub/workspaces/w/boards/b/items");
        // The base is joined as text, not resolved as a relative reference: "api/" followed by
        // "/sec" gives "api//sec".
        QTest::newRow("base ending in a slash doubles it")
            << "https://cloud.tessary.test/canvas/api/" << QByteArray("https://cloud.tessary.test/canvas/api//sec/hub/workspaces/w/boards/b/items");
        QTest::newRow("base with a port") << "https://127.0.0.1:8443/canvas/api" << QByteArray("https://127.0.0.1:8443/canvas/api/sec/hub/workspaces/w/boards/b/items");
    }

    void pathFollowsTheBaseText()
    {
        QFETCH(QString, base);
        QFETCH(QByteArray, expected);
        const BoardRequest request(QUrl(base), "w", "b");
        QVERIFY(request.isValid());
        QCOMPARE(request.url().toEncoded(), expected);
        QCOMPARE(request.rawHeader("X-Version"), QByteArray("v1.1.0.13"));
        // A redirect is handed back to the caller instead of being followed. The attribute is a
        // QVariant, hence the comparison as int.
        QCOMPARE(request.attribute(QNetworkRequest::RedirectPolicyAttribute).toInt(), int(QNetworkRequest::ManualRedirectPolicy));
    }

    void idsStayOneSegment_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QByteArray>("expectedSegment"); // empty: the request is refused

        QTest::newRow("braced uuid") << "{6f1c2a9e-0000-4000-8000-000000000001}" << QByteArray("%7B6f1c2a9e-0000-4000-8000-000000000001%7D");
        QTest::newRow("slash adds no level") << "a/b" << QByteArray("a%2Fb");
        QTest::newRow("climbing is encoded") << "../../login" << QByteArray("..%2F..%2Flogin");
        QTest::newRow("query and fragment stay in the id") << "x?y=1#z" << QByteArray("x%3Fy%3D1%23z");
        QTest::newRow("percent sign") << "100%" << QByteArray("100%25");
        QTest::newRow("blank and accent") << "caf\u00e9 1" << QByteArray("caf%C3%A9%201");
        QTest::newRow("placeholder text in an id is not filled again") << "{board-uuid}" << QByteArray("%7Bboard-uuid%7D");
        QTest::newRow("dots inside an id") << "a..b" << QByteArray("a..b");
        QTest::newRow("empty id is refused") << "" << QByteArray();
        // A lone dot or two dots would be taken as a path step when the URL is normalised, and
        // encoding cannot prevent it because a dot is an unreserved character. Inside a longer id,
        // as in "a..b", dots are ordinary text.
        QTest::newRow("dot is refused") << "." << QByteArray();
        QTest::newRow("dot dot is refused") << ".." << QByteArray();
    }

    void idsStayOneSegment()
    {
        QFETCH(QString, id);
        QFETCH(QByteArray, expectedSegment);
        const QUrl base("https://cloud.tessary.test/canvas/api");

        const BoardRequest request(base, id, "b");
        // The expected segment doubles as the expected validity: the rows without one must give an
        // invalid request with a reason in refusal().
        QCOMPARE(request.isValid(), !expectedSegment.isEmpty());
        if (expectedSegment.isEmpty()) {
            QVERIFY(!request.refusal().isEmpty());
            return;
        }
        QCOMPARE(request.url().toEncoded(),
                 "https://cloud.tessary.test/canvas/api/sec/hub/workspaces/" + expectedSegment + "/boards/b/items");
        // The same id in the second place.
        const BoardRequest second(base, "w", id);
        QCOMPARE(second.url().toEncoded(),
                 "https://cloud.tessary.test/canvas/api/sec/hub/workspaces/w/boards/" + expectedSegment + "/items");
    }
};

TESSARY_TEST_MAIN(TestRestRequest, QCoreApplication)
#include "tst_restrequest.moc"
