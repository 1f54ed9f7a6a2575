// The canvas manager hearing other hubs through the XMPP messenger: the test XMPP server
// (tests/peers/prosody) and the hub server stand-in push item and undo/redo events for the open
// board, which appear on its whiteboard; those of another board change nothing.

#include "tests/canvas/CanvasManagerFixture.h"
#include "tests/common/TestEnvironment.h"
#include "tests/xmpp/XmppTestSupport.h"
#include "whiteboard/items/IShape.h"
#include "xmpp/XMPPMessenger.h"

#include <memory>

using namespace managertest;
using namespace xmpptest;

namespace {
const QString kHub = QStringLiteral("tsy-board-hub");
}

// The login and both servers last for the whole run, while the manager is wired to the messenger
// anew for each test. A test pushes a stanza through m_component, the messenger turns it into a
// signal, and the manager's slot changes the whiteboard. That path is asynchronous, so the tests
// poll for the change with a time limit.
class TestCanvasManagerXmpp : public QObject
{
    Q_OBJECT

private:
    ProsodyServer m_server;
    HubComponentStandIn m_component;
    std::unique_ptr<XMPPMessenger> m_messenger;
    ManagerFixture f;
    // The resource "board" must equal the one given to login() in initTestCase(). A push is
    // addressed to this full JID, so with another resource it would name a session that does not
    // exist.
    const QString m_me = fullJid(kHub, QStringLiteral("board"));

    bool push(const QString& xml) { return m_component.push(m_me, xml); }

    QString itemAttributes(const QString& boardId, int n, double x) const
    {
        // The item's JSON travels inside a double-quoted XML attribute, so its own quotes,
        // ampersands and angle brackets have to be escaped or they would end the attribute. The
        // two-argument arg() fills both places in one pass, so a "%1" inside the content would be
        // left as it is.
        return QStringLiteral("workspace-id=\"%1\" item-content=\"%2\"")
            .arg(f.workspace, CanvasItem::contentText(f.workspace, boardId, rectangleJson(n, x)).toHtmlEscaped());
    }

private slots:
    void initTestCase()
    {
        registerTypes();
        QVERIFY(f.start());
        QVERIFY(m_server.addAccount(kHub, kPassword));
        QVERIFY2(m_server.start(), qPrintable(m_server.errorText()));
        QVERIFY2(m_component.start(m_server, QLatin1String(xmpp::kHubNamespace)), qPrintable(m_component.errorText()));
        m_messenger = std::make_unique<XMPPMessenger>();
        m_messenger->setCaCertificates(ProsodyServer::caCertificates());
        // The spy is set up before login(), whose true result does not yet mean a session: that is
        // reported later by connected(), which needs the event loop that wait() runs.
        QSignalSpy connected(m_messenger.get(), &XMPPMessenger::connected);
        QVERIFY(m_messenger->login(QStringLiteral("127.0.0.1"), m_server.clientPort(), kHub, QLatin1String(ProsodyServer::domain),
                                   QStringLiteral("board"), kPassword));
        QVERIFY(connected.wait(10000));
    }

    void init()
    {
        f.reset();
        // As the program wires them through the hub controller.
        connect(m_messenger.get(), &XMPPMessenger::itemCreated, f.manager.get(), &CanvasManager::onPersistenceItemCreated);
        connect(m_messenger.get(), &XMPPMessenger::itemUpdated, f.manager.get(), &CanvasManager::onPersistenceItemUpdated);
        connect(m_messenger.get(), &XMPPMessenger::itemDeleted, f.manager.get(), &CanvasManager::onPersistenceItemDeleted);
        connect(m_messenger.get(), &XMPPMessenger::undoRedoStatus, f.manager.get(), &CanvasManager::onUndoRedoStatus);
    }

    void cleanup()
    {
        // The two null arguments match every signal and every slot. The messenger outlives the
        // test, so without this a late stanza could still reach the manager while finish() runs.
        disconnect(m_messenger.get(), nullptr, f.manager.get(), nullptr);
        f.finish();
    }

    void cleanupTestCase() { m_messenger.reset(); }

    void itemEventsOfOtherHubs()
    {
        QVERIFY(f.open());
        const QUuid id(shapeId(11));
        // The other board's item goes first on the same stream. Stanzas are handled in order, so
        // once shape 11 shows up the one for shape 12 has been dealt with, and a count of 1 proves
        // that it was ignored.
        QVERIFY(push("<item-created item-id=\"svc-11\" creation-ts=\"5\" " + itemAttributes("another-board", 12, 1) + "/>"));
        QVERIFY(push("<item-created item-id=\"svc-11\" creation-ts=\"5\" " + itemAttributes(f.board, 11, 10) + "/>"));
        QTRY_VERIFY_WITH_TIMEOUT(f.whiteboard()->getShape(id), 10000);
        QCOMPARE(f.whiteboard()->getShapesNumber(), 1);
        QCOMPARE(f.whiteboard()->getShape(id)->externalId(), QByteArray("svc-11"));

        QVERIFY(push("<item-updated item-id=\"svc-11\" creation-ts=\"5\" last-modification-ts=\"9\" " + itemAttributes(f.board, 11, 640) + "/>"));
        QTRY_COMPARE_WITH_TIMEOUT(f.whiteboard()->getShapeModel(id)->position().x(), 640.0, 10000);

        QVERIFY(push("<undo-redo-status workspace-id=\"" + f.workspace + "\" undo-enabled=\"true\" redo-enabled=\"true\"/>"));
        QTRY_VERIFY_WITH_TIMEOUT(f.whiteboard()->redoEnabled(), 10000);

        // A deletion names the service's id and no shape uuid, so this passes only if the id from
        // the creation event was kept with the shape.
        QVERIFY(push("<items-deleted workspace-id=\"" + f.workspace + "\"><items><item-id>svc-11</item-id></items></items-deleted>"));
        QTRY_VERIFY_WITH_TIMEOUT(!f.whiteboard()->getShape(id), 10000);
        QVERIFY(!f.manager->sharedModel()->contains(id));
        // Other hubs' changes are never sent back to the service.
        QCOMPARE(f.itemRequests("POST") + f.itemRequests("PUT") + f.itemRequests("DELETE"), 0);
    }

    // The hub's own shape announced back: it keeps its place and gets the service's times.
    void ownItemAnnouncedBack()
    {
        QVERIFY(f.open());
        QSignalSpy created(f.persistence.get(), &PersistenceAPI::itemCreated);
        const QUuid id = f.draw(21);
        QVERIFY(created.wait(10000));
        const QByteArray externalId = f.whiteboard()->getShapeModel(id)->externalId();
        // The echo carries the id the service gave to the drawn shape. The creation time 777 shows
        // when the echo has been handled; one shape and one POST then mean that it was neither
        // added again nor sent back.
        QVERIFY(push("<item-created item-id=\"" + QString::fromUtf8(externalId) + "\" creation-ts=\"777\" " + itemAttributes(f.board, 21, 5) + "/>"));
        QTRY_COMPARE_WITH_TIMEOUT(f.whiteboard()->getShapeModel(id)->creationDate(), 777.0, 10000);
        QCOMPARE(f.whiteboard()->getShapesNumber(), 1);
        QCOMPARE(f.itemRequests("POST"), 1);
    }
};

TESSARY_TEST_MAIN(TestCanvasManagerXmpp, QGuiApplication)
#include "tst_canvasmanagerxmpp.moc"
