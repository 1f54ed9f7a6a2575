// The workspace and document operations hearing the hub server through the XMPP messenger: the
// test XMPP server (tests/peers/prosody) and the hub server stand-in push board and file events
// and answer the board and file requests; the cloud stand-in serves the thumbnails.

#include "app/StandardPaths.h"
#include "hub/DocumentModelList.h"
#include "hub/DocumentOperations.h"
#include "hub/WorkspaceOperations.h"
#include "network/rest/responses/ThumbnailUploadResponse.h"
#include "tests/common/EmissionLog.h"
#include "tests/common/TestEnvironment.h"
#include "tests/network/RestTestSupport.h"
#include "tests/xmpp/XmppTestSupport.h"
#include "xmpp/XMPPMessenger.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Plovant;
using namespace xmpptest;

namespace {

const QString kAccount = QStringLiteral("tsy-operations-hub");
const QString kHubId = QStringLiteral("hub-test-1");
const QString kHubName = QStringLiteral("Test hub");
// The hub element put into the pushed events; the tests expect it back as id hub-c and name Lab.
const QString kLab = QStringLiteral("<hub-info name=\"Lab\" id=\"hub-c\"/>");

// Joins the hubs as id/name in the board's own order, so a single comparison checks who is there,
// under what name and in what order. A board without hubs gives an empty string.
QString hubsOf(const HubBoardInfo& board)
{
    QStringList hubs;
    for (const HubInfo& hub : board.connectedHubs())
        hubs.append(hub.hubId() + '/' + hub.hubName());
    return hubs.join(',');
}

} // namespace

// The servers and the logged-in messenger are shared by all tests, while each test builds its own
// operations object on that messenger. Tests therefore start from an empty signal log or document
// list, but not from a new connection.
class TestHubServerEvents : public QObject
{
    Q_OBJECT

private:
    ProsodyServer m_server;
    HubComponentStandIn m_component;
    RestFixture m_rest;
    std::unique_ptr<XMPPMessenger> m_messenger;
    // Pushes are addressed to this full JID, so its resource must stay the same as the one given
    // to login() in initTestCase().
    const QString m_me = fullJid(kAccount, QStringLiteral("operations"));
    // Filled anew by init() before each test. Tests that need no stored data use the literal ids
    // "w" and "b" instead.
    QString m_workspace;
    QString m_board;

    // True only tells that the push was handed over; the tests still wait for the signal or the
    // list change it causes.
    bool push(const QString& xml) { return m_component.push(m_me, xml); }

private slots:
    void initTestCase()
    {
        registerTypes();
        QVERIFY(m_rest.start());
        QVERIFY(m_server.addAccount(kAccount, kPassword));
        QVERIFY2(m_server.start(), qPrintable(m_server.errorText()));
        QVERIFY2(m_component.start(m_server, QLatin1String(xmpp::kHubNamespace)), qPrintable(m_component.errorText()));
        m_messenger = std::make_unique<XMPPMessenger>();
        m_messenger->setCaCertificates(ProsodyServer::caCertificates());
        // The spy is attached before login() so that it is listening when the connection comes up;
        // the session must exist before any test pushes to it.
        QSignalSpy connected(m_messenger.get(), &XMPPMessenger::connected);
        QVERIFY(m_messenger->login(QStringLiteral("127.0.0.1"), m_server.clientPort(), kAccount, QLatin1String(ProsodyServer::domain),
                                   QStringLiteral("operations"), kPassword));
        QVERIFY(connected.wait(10000));
        // The same id and name are handed to each operations object, so both sides speak for one
        // hub.
        m_messenger->setHubId(kHubId);
        m_messenger->setHubName(kHubName);
    }

    void init()
    {
        // Drops scripted answers that an earlier test left unused, so they can't answer this
        // test's requests.
        m_component.clearScript();
        m_rest.resetWithWorkspace(&m_workspace, &m_board);
    }

    // The messenger goes first, while the servers it is connected to still exist.
    void cleanupTestCase() { m_messenger.reset(); }

    // Each board event of the hub server, as the service's records.
    void boardEvents_data()
    {
        // Each row gives the pushed XML, the one signal expected from it, and that signal's
        // arguments as boardEvents() flattens them into text.
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QByteArray>("signal");
        QTest::addColumn<QString>("described");
        QTest::newRow("another hub opened a board") << "<board-opened workspace-id=\"w\" board-id=\"b\">" + kLab + "</board-opened>"
                                                    << QByteArray("boardOpenReceived") << "w b hub-c/Lab";
        QTest::newRow("another hub closed a board") << "<board-closed workspace-id=\"w\" board-id=\"b\">" + kLab + "</board-closed>"
                                                    << QByteArray("boardCloseReceived") << "w b hub-c/Lab";
        // The order stands only in the nested board entry, while the name is on the outer element;
        // both must end up in one board record, hence "b2 Two 3" after the workspace.
        QTest::newRow("a board was created") << "<board-created workspace-id=\"w\" board-id=\"b2\" board-name=\"Two\"><boards>"
                                                "<board board-id=\"b2\" order=\"3\"/></boards></board-created>"
                                             << QByteArray("boardCreatedReceived") << "w b2 Two 3";
        // The event names a hub, but the expected signal carries only the workspace and the board.
        QTest::newRow("a board was deleted") << "<board-deleted workspace-id=\"w\" board-id=\"b\"><boards/>" + kLab + "</board-deleted>"
                                             << QByteArray("boardDeleted") << "w b";
        QTest::newRow("a board was renamed") << "<board-name-changed workspace-id=\"w\" board-id=\"b\" board-name=\"N\">" + kLab
                + "</board-name-changed>"
                                             << QByteArray("boardNameChanged") << "w b N";
        // The list is expected in the order of the event, not sorted by page order: b with 2 comes
        // before c with 1.
        QTest::newRow("the boards were reordered") << "<boards-order-updated workspace-id=\"w\"><boards><board board-id=\"b\" order=\"2\"/>"
                                                      "<board board-id=\"c\" order=\"1\"/></boards>" + kLab + "</boards-order-updated>"
                                                   << QByteArray("boardsOrderUpdated") << "w b:2 c:1";
    }

    void boardEvents()
    {
        QFETCH(QString, xml);
        QFETCH(QByteArray, signal);
        QFETCH(QString, described);
        WorkspaceOperations operations(&m_rest.api(), m_messenger.get(), kHubId, kHubName,
                                       firstStandardLocation(QStandardPaths::TempLocation));
        // Attached before the push, so no signal of the event is missed.
        EmissionLog log(&operations);
        QVERIFY(push(xml));
        QVERIFY(log.waitFor(signal));
        // Compares the whole log, so an event that also raised a second signal by now fails here.
        QCOMPARE(log.names(), QList<QByteArray> { signal });
        QStringList parts;
        // Turns the arguments into one line: a hub as id/name, a board as id, title and order, a
        // board list as one id:order part per board. The record types are tried first, because
        // toString() gives an empty string for a type it can't convert.
        for (const QVariant& argument : log.first(signal)) {
            if (argument.canConvert<HubInfo>())
                parts.append(argument.value<HubInfo>().hubId() + '/' + argument.value<HubInfo>().hubName());
            else if (argument.canConvert<HubBoardInfo>())
                parts.append(argument.value<HubBoardInfo>().uuid() + ' ' + argument.value<HubBoardInfo>().title() + ' '
                             + QString::number(argument.value<HubBoardInfo>().pageOrder()));
            else if (argument.canConvert<QList<HubBoardInfo>>())
                for (const HubBoardInfo& board : argument.value<QList<HubBoardInfo>>())
                    parts.append(board.uuid() + ':' + QString::number(board.pageOrder()));
            else
                parts.append(argument.toString());
        }
        QCOMPARE(parts.join(' '), described);
    }

    // The hub server's answers to this hub's board requests: the hubs on the board, this hub last.
    void boardRequests()
    {
        WorkspaceOperations operations(&m_rest.api(), m_messenger.get(), kHubId, kHubName,
                                       firstStandardLocation(QStandardPaths::TempLocation));
        EmissionLog log(&operations);
        // The scripted presence is used for one open-board only. The first answer thus lists hub-c
        // before this hub, and the second, unscripted one lists this hub alone.
        m_component.script(QJsonObject { { "element", "open-board" }, { "times", 1 },
                                         { "presence", QJsonArray { QJsonObject { { "id", "hub-c" }, { "name", "Lab" } } } } });
        operations.openBoard("w", "b");
        QVERIFY(log.waitFor("boardOpened"));
        QCOMPARE(log.first("boardOpened").value(1).toString(), QString("b"));
        QCOMPARE(hubsOf(log.first("boardOpened").value(2).value<HubBoardInfo>()), QString("hub-c/Lab,hub-test-1/Test hub"));

        // Without this, waitFor() and first() would be satisfied by the first opening and the
        // second answer would go unchecked.
        log.clear();
        operations.openBoard("w", "b");
        QVERIFY(log.waitFor("boardOpened"));
        QCOMPARE(hubsOf(log.first("boardOpened").value(2).value<HubBoardInfo>()), QString("hub-test-1/Test hub"));

        operations.closeBoard("w", "b");
        QVERIFY(log.waitFor("boardClosed"));
        QCOMPARE(log.first("boardClosed"), (QVariantList { "w", "b", kHubId }));
        // Counts from the clear above, so it covers the second opening and the closing.
        QCOMPARE(log.count("sendFailed"), 0);
    }

    // A generated thumbnail is fetched from the service (not from the event's address).
    void generatedThumbnail()
    {
        QTemporaryDir folder;
        const QString image = folder.filePath("board.png");
        // The PNG signature followed by filler, 508 bytes in all. It is no decodable picture; the
        // test compares bytes only.
        const QByteArray picture = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(500, 'x');
        QFile file(image);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(picture) == picture.size());
        // Closing flushes the buffered bytes to disk before the upload reads the file by its path.
        file.close();
        // Gives the service a thumbnail for this board, which the event below then makes the
        // operations fetch.
        QVERIFY(answerOf(m_rest.api().uploadThumbnail(image, m_workspace, m_board)).argument(0).toBool());

        WorkspaceOperations operations(&m_rest.api(), m_messenger.get(), kHubId, kHubName,
                                       firstStandardLocation(QStandardPaths::TempLocation));
        EmissionLog log(&operations);
        QVERIFY(push(QString("<board-thumbnail-generated workspace-id=\"%1\" board-id=\"%2\" url=\"https://elsewhere.test/t.png\">")
                         .arg(m_workspace, m_board)
                     + kLab + "</board-thumbnail-generated>"));
        QVERIFY(log.waitFor("boardThumnailChanged"));
        // The third argument is the path of the fetched copy. It is removed at the end so that
        // runs leave nothing behind.
        const QString path = log.first("boardThumnailChanged").value(2).toString();
        QCOMPARE(readWholeFile(path), picture);
        QVERIFY(QFile::remove(path));
    }

    // The hub server's file events and answers keep the document list current.
    void fileEvents()
    {
        // Declared before the operations, which hold a pointer to it, so that it is destroyed
        // after them.
        DocumentModelList list;
        DocumentOperations operations(&m_rest.api(), m_messenger.get(), &list, kHubId, kHubName,
                                      firstStandardLocation(QStandardPaths::TempLocation));
        const QString uid = "f1c2d3e4-0000-4000-8000-000000000001";
        // The name is percent-encoded UTF-8 and must arrive decoded. arg() replaces only the
        // lowest numbered marker, so the size goes into %1 and the %20 in the name survives; a
        // second arg() on the result would overwrite that %20.
        const QString created = "<file-created workspace-id=\"w\" creation-ts=\"9\"><file-info uuid=\"" + uid
            + "\" name=\"Plan%20%C3%A9t%C3%A9.pdf\" url=\"https://files.test/f\" mime-type=\"application/pdf\" file-size=\"%1\" md5sum=\"s\"/></file-created>";
        QVERIFY(push(created.arg(10)));
        QTRY_COMPARE_WITH_TIMEOUT(list.length(), 1, 10000);
        QCOMPARE(list.documentAt(0)->name(), QString::fromUtf8("Plan \xC3\xA9t\xC3\xA9.pdf"));

        // Heard again: the row is updated, not doubled.
        QVERIFY(push(created.arg(20)));
        // Waits for the size, since the length is already 1 and would pass before the second event
        // is handled.
        QTRY_COMPARE_WITH_TIMEOUT(list.documentAt(0)->size(), qlonglong(20), 10000);
        QCOMPARE(list.length(), 1);

        QVERIFY(push("<file-opened workspace-id=\"w\" file-uuid=\"" + uid + "\">" + kLab + "</file-opened>"));
        QTRY_COMPARE_WITH_TIMEOUT(list.documentAt(0)->hubCount(), 1, 10000);
        QCOMPARE(list.documentAt(0)->hubNameOf("hub-c"), QString("Lab"));

        // This hub opens it: the answer lists the hubs there, and this hub joins them.
        m_component.script(QJsonObject { { "element", "open-file" }, { "times", 1 },
                                         { "presence", QJsonArray { QJsonObject { { "id", "hub-d" }, { "name", "Dock" } } } } });
        operations.openFile(uid, "w");
        QTRY_COMPARE_WITH_TIMEOUT(list.documentAt(0)->hubCount(), 3, 10000);
        QCOMPARE(list.documentAt(0)->hubNameOf(kHubId), kHubName);
        // Closing takes the count from 3 to 2, and the file-closed event for hub-c then takes it
        // to 1.
        operations.closeFile(uid, "w");
        QTRY_COMPARE_WITH_TIMEOUT(list.documentAt(0)->hubCount(), 2, 10000);
        QVERIFY(push("<file-closed workspace-id=\"w\" file-uuid=\"" + uid + "\">" + kLab + "</file-closed>"));
        QTRY_COMPARE_WITH_TIMEOUT(list.documentAt(0)->hubCount(), 1, 10000);

        // A failed preview shows as a page count of -1; the row itself stays.
        QVERIFY(push("<file-preview-failed workspace-id=\"w\" file-uuid=\"" + uid + "\"/>"));
        QTRY_COMPARE_WITH_TIMEOUT(list.documentAt(0)->numberOfPages(), -1, 10000);

        // The replacement carries the same uuid, so the existing row takes the new name and
        // checksum. Once the name has changed, the checksum is compared without waiting.
        QVERIFY(push("<file-replaced workspace-id=\"w\" creation-ts=\"11\"><file-info uuid=\"" + uid
                     + "\" name=\"New.pdf\" url=\"u\" mime-type=\"application/pdf\" file-size=\"30\" md5sum=\"t\"/></file-replaced>"));
        QTRY_COMPARE_WITH_TIMEOUT(list.documentAt(0)->name(), QString("New.pdf"), 10000);
        QCOMPARE(list.documentAt(0)->md5Sum(), QString("t"));

        QVERIFY(push("<file-deleted workspace-id=\"w\" file-uuid=\"" + uid + "\"/>"));
        QTRY_COMPARE_WITH_TIMEOUT(list.length(), 0, 10000);
    }
};

// The tests need an event loop for the network and the signals, but no graphical interface, so a
// QCoreApplication is enough.
TESSARY_TEST_MAIN(TestHubServerEvents, QCoreApplication)

#include "tst_hubserverevents.moc"
