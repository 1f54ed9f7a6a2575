// The request screens between two hubs on the test peers: each hub's controller with its own
// window of invite and join screens and request prompts, driven by synthesised touch and keys.
// An invitation accepted, refused, and refused by itself after its time-out; a join by Workspace
// ID refused by the other hub's user, for no open session and as busy, each seen with its text.

#include "app/TestMarkers.h"
#include "network/rest/responses/CreateWorkspaceResponse.h"
#include "tests/common/TestEnvironment.h"
#include "tests/hub/SignalRecorder.h"
#include "tests/hub/TestHub.h"

#include <QApplication>
#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlPropertyMap>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using H = HubConnectionManager;

namespace {

// One hub with its window.
struct HubWindow
{
    // Members are destroyed in reverse order, so the view goes first, then the recorder, and the
    // hub whose controller both use goes last.
    std::unique_ptr<TestHub> hub;
    std::unique_ptr<SignalRecorder> record;
    QQmlPropertyMap service;
    TestMarkers markers;
    QQuickView view;

    // Fills the context and loads the host screen. It runs again for each test on the same view,
    // where setting a property again replaces the controller of the hub before. Returns false if
    // the file does not load or the window is not exposed in time.
    bool open(const QString& file)
    {
        service.insert(QStringLiteral("hubId"), hub->account.id);
        service.insert(QStringLiteral("hubName"), hub->account.name);
        service.insert(QStringLiteral("userId"), QString());
        QQmlContext* context = view.rootContext();
        context->setContextProperty(QStringLiteral("hubConnectionManager"), hub->controller.get());
        context->setContextProperty(QStringLiteral("hubServiceManager"), &service);
        context->setContextProperty(QStringLiteral("RECENTS_LIST_MODEL"), QVariantList());
        context->setContextProperty(QStringLiteral("TEST_MARKERS"), &markers);
        // The source comes after the context properties, because bindings are evaluated while the
        // root object is being created.
        view.setSource(QUrl::fromLocalFile(file));
        if (view.status() != QQuickView::Ready)
            return false;
        view.resize(1920, 1080);
        view.show();
        return QTest::qWaitForWindowExposed(&view);
    }

    // Valid from open() until the source is next changed; cleanup() empties the source and so
    // deletes this object and its screens.
    QObject* root() { return view.rootObject(); }

    // Functions written in QML take and return QVariant when invoked from C++. If the call fails,
    // the result stays invalid and a null pointer comes back.
    QObject* call(const char* function)
    {
        QVariant result;
        QMetaObject::invokeMethod(root(), function, Q_RETURN_ARG(QVariant, result));
        return result.value<QObject*>();
    }

    // The host screen works out the position, as it knows its items by name; the point is in the
    // view's coordinates and is rounded to whole pixels for the touch.
    QPoint centreOf(QObject* screen, const QString& name)
    {
        QVariant point;
        QMetaObject::invokeMethod(root(), "centreOf", Q_RETURN_ARG(QVariant, point),
                                  Q_ARG(QVariant, QVariant::fromValue(screen)), Q_ARG(QVariant, name));
        return point.toPointF().toPoint();
    }

    QString errorText(QObject* screen)
    {
        QVariant text;
        QMetaObject::invokeMethod(root(), "errorText", Q_RETURN_ARG(QVariant, text), Q_ARG(QVariant, QVariant::fromValue(screen)));
        return text.toString();
    }

    void tap(const QPoint& point)
    {
        // One touch device serves both windows for the whole run.
        static QTouchDevice* device = QTest::createTouchDevice();
        // The temporary touch sequence sends its event when it is destroyed at the end of the
        // statement, so press and release arrive as two events. Both use point 0, which makes them
        // the same finger.
        QTest::touchEvent(&view, device).press(0, point, &view);
        QTest::touchEvent(&view, device).release(0, point, &view);
    }

    // A tap on the screen's Workspace ID field, then the digits as keys.
    void typeHubId(QObject* screen, const QString& id)
    {
        tap(centreOf(screen, QStringLiteral("input")));
        // Gives the field time to take the focus; digits sent earlier could go nowhere.
        QTest::qWait(50);
        for (const QChar digit : id)
            QTest::keyClick(&view, digit.toLatin1());
    }

    QObject* prompt() { return root()->property("prompt").value<QObject*>(); }
};

} // namespace

class TestHubRequestsLive : public QObject
{
    Q_OBJECT

private:
    // The peers and the two accounts last for the whole run, while the hubs signed in to them are
    // made anew for each test.
    HubPeers m_peers;
    TestHubAccount m_a, m_b;
    HubWindow m_windowA, m_windowB;

    // A workspace of the hub at the cloud service, open on the hub server.
    QString openOwnWorkspace(TestHub& owner)
    {
        // Two steps, each allowed 10 seconds: the cloud service creates the workspace, then the
        // owner's controller opens it. An empty string means that either one failed, which is why
        // the callers check it first.
        auto* response = owner.api->createWorkspace(QStringLiteral("Plan"), QString(), 1920, 1080);
        QSignalSpy created(response, &Plovant::CreateWorkspaceResponse::workspaceCreated);
        if (!created.wait(10000))
            return QString();
        const QString workspaceId = created.constFirst().value(0).value<Plovant::HubWorkspaceInfo>().uuid();
        QSignalSpy open(owner.controller.get(), &H::workspaceOpen);
        owner.controller->openWorkspace(workspaceId);
        return open.wait(10000) ? workspaceId : QString();
    }

    // Waits until exactly this many prompts have been shown since the window's host was loaded.
    // The count starts afresh with every init(), so the first prompt of a test is number 1.
    // Returns null after 10 seconds.
    QObject* waitForPrompt(HubWindow& window, int shown)
    {
        if (!QTest::qWaitFor([&] { return window.root()->property("promptsShown").toInt() == shown; }, 10000))
            return nullptr;
        QObject* prompt = window.prompt();
        // Its box has been laid out.
        QTest::qWait(100);
        return prompt;
    }

private slots:
    void initTestCase()
    {
        // The signal spy stores arguments as QVariant, and the workspace information can be read
        // back from it once its type is registered.
        qRegisterMetaType<Plovant::HubWorkspaceInfo>();
        QString error;
        QVERIFY2(m_peers.start(&error), qPrintable(error));
        m_a = m_peers.addHub(QStringLiteral("1001001"), QStringLiteral("Alpha"));
        m_b = m_peers.addHub(QStringLiteral("1002002"), QStringLiteral("Beta"));
    }

    void init()
    {
        // Both windows get the same treatment in dependency order: the hub signs in, the recorder
        // attaches to its controller, and then the screen loads with that controller in its
        // context.
        for (auto [window, account] : { std::pair { &m_windowA, m_a }, std::pair { &m_windowB, m_b } }) {
            window->hub = std::make_unique<TestHub>(m_peers, account);
            QVERIFY(window->hub->signIn());
            window->record = std::make_unique<SignalRecorder>(window->hub->controller.get());
            QVERIFY2(window->open(QFINDTESTDATA("data/HubRequestsHost.qml")),
                     qPrintable(window->view.errors().isEmpty() ? QString() : window->view.errors().constFirst().toString()));
        }
    }

    void cleanup()
    {
        for (HubWindow* window : { &m_windowA, &m_windowB }) {
            // The screens go first, since they use the controller through a bare pointer; then the
            // recorder attached to it, and the hub last.
            window->view.setSource(QUrl());
            window->record.reset();
            window->hub.reset();
        }
    }

    // The column holds the name of the button pressed at Beta. An empty name means nobody presses
    // anything, and the prompt must refuse on its own.
    void invitation_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("accepted") << "acceptButton";
        QTest::newRow("refused") << "rejectButton";
        QTest::newRow("refused after the time-out") << QString();
    }

    void invitation()
    {
        QFETCH(QString, answer);
        const QString workspaceId = openOwnWorkspace(*m_windowA.hub);
        QVERIFY(!workspaceId.isEmpty());
        m_windowA.root()->setProperty("workspaceId", workspaceId);
        // Shortened so that the row ends quickly, yet not too far: waitForPrompt() pauses for 100
        // ms, which leaves at most about 400 ms to read the prompt before it closes.
        if (answer.isEmpty())
            m_windowB.root()->setProperty("invitationTimeout", 500);

        // The pointer becomes null when the screen is deleted, which is how the end of the screen
        // is seen below.
        QPointer<QObject> screen = m_windowA.call("openInvite");
        QVERIFY(screen);
        // Full opacity marks the end of the fade-in; the taps wait for it.
        QTRY_COMPARE(screen->property("opacity").toReal(), 1.0);
        m_windowA.typeHubId(screen, m_b.id);
        m_windowA.tap(m_windowA.centreOf(screen, QStringLiteral("inviteButton")));

        QPointer<QObject> prompt = waitForPrompt(m_windowB, 1);
        QVERIFY(prompt);
        QCOMPARE(prompt->property("hubName").toString(), m_a.name);
        QCOMPARE(prompt->property("workspaceId").toString(), workspaceId);
        if (!answer.isEmpty())
            m_windowB.tap(m_windowB.centreOf(prompt, answer));

        // A pressed refusal and a time-out look alike to the inviting hub: both arrive as
        // inviteRefused.
        const QByteArray outcome = answer == QLatin1String("acceptButton") ? "inviteAccepted" : "inviteRefused";
        QVERIFY(m_windowA.record->wait(outcome));
        // One tap on the invite button must reach Beta as one request.
        QCOMPARE(m_windowB.record->count("inviteRequest"), 1);
        QTRY_VERIFY(prompt.isNull());
        QTRY_VERIFY2(screen.isNull(), "the answer ends the invite screen");
    }

    // The first column is the answer mode given to Beta's host, the second the exact text Alpha
    // must show. "Beta" in the texts is the name of the second account.
    void joinRefusals_data()
    {
        QTest::addColumn<QString>("ownerAnswer");
        QTest::addColumn<QString>("text");
        QTest::newRow("declined by the user") << "ask"
                                              << "Beta you are trying to connect to has declined. They may be busy or "
                                                 "unavailable right now, try again later.";
        QTest::newRow("no open session") << "notActive" << "Sorry, there is no sessions active to join at the moment.";
        QTest::newRow("busy") << "busy" << "Beta appears to be busy at the moment. Please try again later.";
    }

    void joinRefusals()
    {
        QFETCH(QString, ownerAnswer);
        QFETCH(QString, text);
        // Beta has a workspace open in all three rows, "notActive" included: the joinAnswer
        // property chooses the refusal, not the hub's real state.
        const QString workspaceId = openOwnWorkspace(*m_windowB.hub);
        QVERIFY(!workspaceId.isEmpty());
        m_windowB.root()->setProperty("workspaceId", workspaceId);
        m_windowB.root()->setProperty("joinAnswer", ownerAnswer);

        QPointer<QObject> screen = m_windowA.call("openJoin");
        QVERIFY(screen);
        QTRY_COMPARE(screen->property("opacity").toReal(), 1.0);
        m_windowA.typeHubId(screen, m_b.id);
        m_windowA.tap(m_windowA.centreOf(screen, QStringLiteral("joinButton")));
        // Waiting for the request first gives the check for no prompts its meaning: before the
        // request arrives, the count would be 0 in any case.
        QVERIFY(m_windowB.record->wait("joinRequest"));
        if (ownerAnswer == QLatin1String("ask")) {
            QPointer<QObject> prompt = waitForPrompt(m_windowB, 1);
            QVERIFY(prompt);
            QCOMPARE(prompt->property("hubName").toString(), m_a.name);
            m_windowB.tap(m_windowB.centreOf(prompt, QStringLiteral("rejectButton")));
            QTRY_VERIFY(prompt.isNull());
        } else {
            QCOMPARE(m_windowB.root()->property("promptsShown").toInt(), 0);
        }
        QVERIFY(m_windowA.record->wait("joinRefused"));
        // The text is waited for, as the recorder may see the refusal before the screen has shown
        // it.
        QTRY_COMPARE(m_windowA.errorText(screen), text);
        // A refused join must leave Alpha with no workspace and no request pending.
        QCOMPARE(m_windowA.hub->controller->workspaceStatus(), H::WORKSPACE_STATUS_NONE);
    }

    // The joining hub that withdraws its request closes the question at the owner.
    void joinWithdrawn()
    {
        const QString workspaceId = openOwnWorkspace(*m_windowB.hub);
        QVERIFY(!workspaceId.isEmpty());
        QPointer<QObject> screen = m_windowA.call("openJoin");
        QTRY_COMPARE(screen->property("opacity").toReal(), 1.0);
        m_windowA.typeHubId(screen, m_b.id);
        m_windowA.tap(m_windowA.centreOf(screen, QStringLiteral("joinButton")));
        QPointer<QObject> prompt = waitForPrompt(m_windowB, 1);
        QVERIFY(prompt);
        // The request must be under way at Alpha before it is cancelled, or there would be nothing
        // to withdraw.
        QTRY_COMPARE(m_windowA.hub->controller->workspaceStatus(), H::WORKSPACE_STATUS_REQUESTING);
        m_windowA.tap(m_windowA.centreOf(screen, QStringLiteral("cancelButton")));
        QVERIFY(m_windowB.record->wait("joinCanceled"));
        // Nothing is pressed at Beta, so the prompt can have closed only through the withdrawal.
        QTRY_VERIFY(prompt.isNull());
    }
};

int main(int argc, char* argv[])
{
    TestEnvironment::instance();
    // Qt Quick may otherwise hold touch events back to merge them by frame. It is set before the
    // application and its windows exist, so that it is in force from the start.
    qputenv("QML_NO_TOUCH_COMPRESSION", "1");
    QApplication app(argc, argv);
    // The QML type has to be known before the first host screen is loaded in init().
    HubConnectionManager::registerQmlType();
    TestHubRequestsLive test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hubrequestslive.moc"
