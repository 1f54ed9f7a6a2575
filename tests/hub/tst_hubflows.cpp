// The hub controller's flows between hubs in this process, on the test peers: the rules that keep
// peers who they say they are (answers only from the hub waited for, cancels only of what is
// under way), local send errors kept on their own flow, the call bridge's events counted only for
// the call they belong to, grants before joins and invitations, the hub server's answers to
// look-ups, opens and joins, and the time-outs of look-ups, hub-server requests and file
// invitations on a test clock. A third hub is a bare messenger that sends what a test needs.

#include "app/ManualClock.h"
#include "hub/WorkspacesListControl.h"
#include "network/rest/responses/CreateWorkspaceResponse.h"
#include "tests/common/OutputCapture.h"
#include "tests/common/PeerProcess.h"
#include "tests/common/TestEnvironment.h"
#include "tests/hub/SignalRecorder.h"
#include "tests/hub/TestHub.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using H = HubConnectionManager;

namespace {

const QString kFile = QStringLiteral("{6b3c1c53-55a4-4b8e-9a63-1f9f3a6b2a11}");
const QString kFileName = QStringLiteral("Plan.pdf");
// In the hub server's directory, not connected.
const QString kOfflineHub = QStringLiteral("1004");
// In the hub server's directory, connected, but without an address to send to.
const QString kUnaddressedHub = QStringLiteral("1005");

void drainQueued()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

} // namespace

class TestHubFlows : public QObject
{
    Q_OBJECT

private:
    HubPeers m_peers;
    TestHubAccount m_a, m_b, m_c;
    ManualClock m_clock;
    // Hub C: only a messenger, which sends what a case needs.
    std::unique_ptr<XMPPMessenger> m_other;
    std::unique_ptr<TestHub> m_hubA, m_hubB;
    std::unique_ptr<SignalRecorder> m_recordA, m_recordB;

    H& a() { return *m_hubA->controller; }
    H& b() { return *m_hubB->controller; }

    std::unique_ptr<XMPPMessenger> bareMessenger(const TestHubAccount& hub)
    {
        auto messenger = std::make_unique<XMPPMessenger>();
        messenger->setCaCertificates(ProsodyServer::caCertificates());
        QSignalSpy connected(messenger.get(), &XMPPMessenger::connected);
        if (!messenger->login(QStringLiteral("127.0.0.1"), m_peers.xmpp().clientPort(), hub.serial,
                              QLatin1String(ProsodyServer::domain), QLatin1String(TestHubAccount::resource), hub.password)
            || !connected.wait(10000))
            return nullptr;
        messenger->setHubId(hub.id);
        messenger->setHubName(hub.name);
        return messenger;
    }

    // A workspace of the hub at the cloud service, open on the hub server.
    QString openOwnWorkspace(TestHub& owner)
    {
        auto* response = owner.api->createWorkspace(QStringLiteral("Plan"), QString(), 1920, 1080);
        QSignalSpy created(response, &Plovant::CreateWorkspaceResponse::workspaceCreated);
        if (!created.wait(10000))
            return QString();
        const QString workspaceId = created.constFirst().value(0).value<Plovant::HubWorkspaceInfo>().uuid();
        QSignalSpy open(owner.controller.get(), &H::workspaceOpen);
        owner.controller->openWorkspace(workspaceId);
        return open.wait(10000) ? workspaceId : QString();
    }

    // A calls B and B accepts: both connecting.
    bool startCall()
    {
        a().callToHub(m_b.id);
        if (!m_recordB->wait("callReceived"))
            return false;
        b().acceptCall();
        return m_recordA->wait("callAccepted") && a().callStatus() == H::CALL_STATUS_CONNECTING
            && b().callStatus() == H::CALL_STATUS_CONNECTING;
    }

    bool otherHubSends(const std::function<bool(XMPPMessenger&)>& send) { return send(*m_other); }

private slots:
    void initTestCase()
    {
        qRegisterMetaType<Plovant::HubWorkspaceInfo>();
        QString error;
        QVERIFY2(m_peers.start(&error), qPrintable(error));
        m_a = m_peers.addHub(QStringLiteral("1001"), QStringLiteral("Alpha"));
        m_b = m_peers.addHub(QStringLiteral("1002"), QStringLiteral("Beta"));
        m_c = m_peers.addHub(QStringLiteral("1003"), QStringLiteral("Gamma"));
        m_peers.hubServer().addHub(kOfflineHub, QStringLiteral("tsy-1004@xmpp.tessary.test/hub"), QStringLiteral("Delta"),
                                   QStringLiteral("not-connected"));
        m_peers.hubServer().addHub(kUnaddressedHub, QString(), QStringLiteral("Epsilon"));
        m_other = bareMessenger(m_c);
        QVERIFY(m_other);
        for (const TestHubAccount& hub : { m_a, m_b }) {
            QSignalSpy found(m_other.get(), &XMPPMessenger::getHubIdConnected);
            QVERIFY(m_other->getHubJid(hub.id) && found.wait(5000));
        }
    }

    void init()
    {
        m_peers.hubServer().clearScript();
        m_peers.cloud().clearScript();
        m_hubA = std::make_unique<TestHub>(m_peers, m_a, &m_clock);
        m_hubB = std::make_unique<TestHub>(m_peers, m_b, &m_clock);
        QVERIFY(m_hubA->signIn());
        QVERIFY(m_hubB->signIn());
        // Hubs that share a workspace know where the other is: they looked each other up.
        for (auto [hub, other] : { std::pair { m_hubA.get(), m_b.id }, std::pair { m_hubB.get(), m_a.id } }) {
            QSignalSpy found(hub->messenger.get(), &XMPPMessenger::getHubIdConnected);
            QVERIFY(hub->messenger->getHubJid(other) && found.wait(5000));
        }
        m_recordA = std::make_unique<SignalRecorder>(m_hubA->controller.get());
        m_recordB = std::make_unique<SignalRecorder>(m_hubB->controller.get());
    }

    void cleanup()
    {
        m_recordA.reset();
        m_recordB.reset();
        m_hubA.reset();
        m_hubB.reset();
    }

    // ---------------------------------------------------------------- the call bridge's events

    // A bridge event counts only for the call the bridge holds for the flow; "connected" only
    // while connecting.
    void bridgeEventsOfAnEndedCall()
    {
        QVERIFY(startCall());
        a().closeCall();
        QCOMPARE(a().callStatus(), H::CALL_STATUS_NONE);
        QVERIFY(m_recordB->wait("callClosed"));
        m_recordA->clear();
        m_hubA->bridge->report(QStringLiteral("userConnected"));
        drainQueued();
        QCOMPARE(a().callStatus(), H::CALL_STATUS_NONE);
        QCOMPARE(m_recordA->count("callConnected"), 0);

        // B's old call reports its end while the next call rings: the new call stays.
        a().callToHub(m_b.id);
        QVERIFY(m_recordB->wait("callReceived", 2));
        m_hubB->bridge->report(QStringLiteral("userConnected"));
        m_hubB->bridge->report(QStringLiteral("userDisconnected"));
        drainQueued();
        QCOMPARE(b().callStatus(), H::CALL_STATUS_RINGING);
    }

    // The screens' writes: DROP is refused over a call; NONE over a call hangs the bridge up.
    void statusWritesOverACall()
    {
        QVERIFY(startCall());
        m_hubA->bridge->report(QStringLiteral("userConnected"));
        QVERIFY(m_recordA->wait("callConnected"));
        QCOMPARE(a().callStatus(), H::CALL_STATUS_CONNECTED);
        a().setCallStatus(H::CALL_STATUS_DROP);
        QCOMPARE(a().callStatus(), H::CALL_STATUS_CONNECTED);
        m_hubB->bridge->clearOperations();
        b().setCallStatus(H::CALL_STATUS_NONE);
        QCOMPARE(b().callStatus(), H::CALL_STATUS_NONE);
        QCOMPARE(m_hubB->bridge->operations(), QStringList { "hangUp" });
    }

    // ---------------------------------------------------------------- peers are who they say

    void answersOnlyFromTheAwaitedHub_data()
    {
        QTest::addColumn<QString>("flow");
        QTest::newRow("call accepted") << "call";
        QTest::newRow("join accepted") << "join";
        QTest::newRow("invitation accepted") << "invitation";
        QTest::newRow("file invitation accepted") << "file";
    }

    // An answer from a hub other than the one this hub waits for changes nothing.
    void answersOnlyFromTheAwaitedHub()
    {
        QFETCH(QString, flow);
        XMPPMessenger& aMessenger = *m_hubA->messenger;
        QList<int> before;
        std::function<bool(XMPPMessenger&)> forged;
        std::unique_ptr<QSignalSpy> arrived;
        if (flow == "call") {
            a().callToHub(m_b.id);
            QVERIFY(m_recordB->wait("callReceived"));
            arrived = std::make_unique<QSignalSpy>(&aMessenger, &XMPPMessenger::callAcceptedReceived);
            forged = [this](XMPPMessenger& m) { return m.callAccepted(m_a.id); };
        } else if (flow == "join") {
            QVERIFY(!openOwnWorkspace(*m_hubB).isEmpty());
            a().joinToHub(m_b.id);
            QVERIFY(m_recordB->wait("joinRequest"));
            arrived = std::make_unique<QSignalSpy>(&aMessenger, &XMPPMessenger::joinAcceptedReceived);
            forged = [this](XMPPMessenger& m) { return m.joinAccepted(m_a.id, QStringLiteral("w-elsewhere")); };
        } else if (flow == "invitation") {
            const QString workspaceId = openOwnWorkspace(*m_hubA);
            QVERIFY(!workspaceId.isEmpty());
            a().inviteToHub(m_b.id, workspaceId);
            QVERIFY(m_recordB->wait("inviteRequest"));
            arrived = std::make_unique<QSignalSpy>(&aMessenger, &XMPPMessenger::inviteAcceptedReceived);
            forged = [this](XMPPMessenger& m) { return m.inviteAccepted(m_a.id); };
        } else {
            a().inviteToFile(m_b.id, QStringLiteral("w-1"), kFile, kFileName);
            QVERIFY(m_recordB->wait("inviteToFileReceived"));
            arrived = std::make_unique<QSignalSpy>(&aMessenger, &XMPPMessenger::acceptInviteToFileReceived);
            forged = [this](XMPPMessenger& m) { return m.acceptInviteToFile(m_a.id, QStringLiteral("w-1"), kFile, kFileName); };
        }
        before = { a().callStatus(), a().workspaceStatus(), a().workspaceInviteStatus(), a().workspaceInviteToFileStatus() };
        m_recordA->clear();
        QVERIFY(otherHubSends(forged));
        QVERIFY(arrived->wait(5000));
        drainQueued();
        QCOMPARE(QList<int>({ a().callStatus(), a().workspaceStatus(), a().workspaceInviteStatus(),
                              a().workspaceInviteToFileStatus() }),
                 before);
        QCOMPARE(m_recordA->names(), QStringList());
    }

    void cancelsWithNothingUnderWay_data()
    {
        QTest::addColumn<QString>("flow");
        QTest::newRow("invitation cancelled by another hub") << "invitation";
        QTest::newRow("invitation cancelled with none ringing") << "no invitation";
        QTest::newRow("join cancelled by a hub that asked nothing") << "join";
        QTest::newRow("file invitation cancelled by another hub") << "file";
    }

    // A cancel of something that is not under way, or of another hub's request, changes nothing.
    void cancelsWithNothingUnderWay()
    {
        QFETCH(QString, flow);
        XMPPMessenger& aMessenger = *m_hubA->messenger;
        std::unique_ptr<QSignalSpy> arrived;
        std::function<bool(XMPPMessenger&)> cancel;
        if (flow == "invitation" || flow == "no invitation") {
            if (flow == "invitation") {
                const QString workspaceId = openOwnWorkspace(*m_hubB);
                b().inviteToHub(m_a.id, workspaceId);
                QVERIFY(m_recordA->wait("inviteRequest"));
            }
            arrived = std::make_unique<QSignalSpy>(&aMessenger, &XMPPMessenger::cancelInviteReceived);
            cancel = [this](XMPPMessenger& m) { return m.cancelInvite(m_a.id); };
        } else if (flow == "join") {
            QVERIFY(!openOwnWorkspace(*m_hubA).isEmpty());
            b().joinToHub(m_a.id);
            QVERIFY(m_recordA->wait("joinRequest"));
            arrived = std::make_unique<QSignalSpy>(&aMessenger, &XMPPMessenger::cancelJoinReceived);
            cancel = [this](XMPPMessenger& m) { return m.cancelJoin(m_a.id); };
        } else {
            b().inviteToFile(m_a.id, QStringLiteral("w-1"), kFile, kFileName);
            QVERIFY(m_recordA->wait("inviteToFileReceived"));
            arrived = std::make_unique<QSignalSpy>(&aMessenger, &XMPPMessenger::cancelInviteToFileReceived);
            cancel = [this](XMPPMessenger& m) { return m.cancelInviteToFile(m_a.id, QStringLiteral("w-1"), kFile, kFileName); };
        }
        const QList<int> before { a().callStatus(), a().workspaceStatus(), a().workspaceInviteStatus(),
                                  a().workspaceInviteToFileStatus() };
        m_recordA->clear();
        QVERIFY(otherHubSends(cancel));
        QVERIFY(arrived->wait(5000));
        drainQueued();
        QCOMPARE(QList<int>({ a().callStatus(), a().workspaceStatus(), a().workspaceInviteStatus(),
                              a().workspaceInviteToFileStatus() }),
                 before);
        QCOMPARE(m_recordA->names(), QStringList());
    }

    // ---------------------------------------------------------------- local send errors

    void localSendErrorsStayOnTheirFlow_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("reported");
        QTest::newRow("refusing the join of a hub without an address") << "rejectJoinByNotActive" << QString();
        QTest::newRow("a file invitation without a file name") << "inviteToFile" << "inviteToFileRejected";
        QTest::newRow("a presentation message to an unknown hub") << "openingFile" << QString();
        QTest::newRow("opening a workspace without an id") << "openWorkspace" << "openWorkspaceError";
    }

    // A send that cannot be addressed is the flow's own failure: the hub stays signed in.
    void localSendErrorsStayOnTheirFlow()
    {
        QFETCH(QString, operation);
        QFETCH(QString, reported);
        if (operation == "rejectJoinByNotActive")
            a().rejectJoinByNotActive(QStringLiteral("9999"));
        else if (operation == "inviteToFile")
            a().inviteToFile(m_b.id, QStringLiteral("w-1"), kFile, QString());
        else if (operation == "openingFile")
            a().openingFile(QStringLiteral("9999"), QStringLiteral("w-1"), kFile);
        else
            a().openWorkspace(QString());
        drainQueued();
        QCOMPARE(m_recordA->count("servicesConnectionError"), 0);
        QVERIFY(a().isConnectedToXMPPServers());
        QCOMPARE(m_recordA->names(), reported.isEmpty() ? QStringList() : QStringList { reported });
        QCOMPARE(a().workspaceInviteToFileStatus(), H::WORKSPACE_STATUS_INVITE_FILE_NONE);
        QCOMPARE(a().workspaceStatus(), H::WORKSPACE_STATUS_NONE);
    }

    // ---------------------------------------------------------------- grants

    // The owner's refused grant answers the joining hub with a refusal instead of leaving it
    // waiting.
    void refusedGrantAnswersTheJoiningHub()
    {
        const QString workspaceId = openOwnWorkspace(*m_hubA);
        QVERIFY(!workspaceId.isEmpty());
        b().joinToHub(m_a.id);
        QVERIFY(m_recordA->wait("joinRequest"));
        m_peers.cloud().script({ { "method", "PUT" }, { "path", "/sec/hub/workspaces/" + workspaceId + "/grant-access" },
                                 { "status", 500 } });
        a().acceptJoin(m_b.id, m_b.name, workspaceId);
        QVERIFY(m_recordB->wait("joinRefused"));
        QCOMPARE(b().workspaceStatus(), H::WORKSPACE_STATUS_NONE);
        QCOMPARE(a().joinhubidOtherpeer(), QString());
    }

    void invitationOnlyAfterItsGrant_data()
    {
        QTest::addColumn<int>("grantStatus");
        QTest::newRow("granted") << 204;
        QTest::newRow("refused") << 500;
    }

    // The invitation leaves only once the invited hub has been granted access; a refused grant
    // ends the invitation here and nothing reaches the other hub.
    void invitationOnlyAfterItsGrant()
    {
        QFETCH(int, grantStatus);
        const QString workspaceId = openOwnWorkspace(*m_hubA);
        QVERIFY(!workspaceId.isEmpty());
        const QString grantPath = "/sec/hub/workspaces/" + workspaceId + "/grant-access";
        if (grantStatus != 204)
            m_peers.cloud().script({ { "method", "PUT" }, { "path", grantPath }, { "status", grantStatus } });
        m_peers.cloud().clearRequests();
        QSignalSpy invited(m_hubB->messenger.get(), &XMPPMessenger::inviteToHubReceived);
        a().inviteToHub(m_b.id, workspaceId);
        if (grantStatus == 204) {
            QVERIFY(invited.wait(10000));
            QCOMPARE(a().workspaceInviteStatus(), H::WORKSPACE_STATUS_INVITE_REQUESTING);
            QCOMPARE(a().joinhubidOtherpeer(), m_b.id);
        } else {
            QVERIFY(m_recordA->wait("inviteRefused"));
            QCOMPARE(a().workspaceInviteStatus(), H::WORKSPACE_STATUS_INVITE_NONE);
            // Anything A had sent before would be in front of this.
            QSignalSpy marker(m_hubB->messenger.get(), &XMPPMessenger::openingFileReceived);
            a().openingFile(m_b.id, workspaceId, kFile);
            QVERIFY(marker.wait(5000));
            QCOMPARE(invited.count(), 0);
        }
        bool granted = false;
        for (const RecordedRequest& request : m_peers.cloud().requests())
            granted |= request.method == "PUT" && request.path.endsWith("/grant-access") && request.body.contains(m_b.id.toUtf8());
        QVERIFY(granted);
    }

    void failedInvitationIsNoRefusal_data()
    {
        QTest::addColumn<QString>("hubId");
        QTest::addColumn<QJsonObject>("grantRule");
        QTest::addColumn<int>("code");
        const QJsonObject refused { { "method", "PUT" }, { "status", 403 } };
        const QJsonObject failed { { "method", "PUT" }, { "status", 500 } };
        // Every try: the network layer sends a request again once when its connection drops.
        const QJsonObject unanswered { { "method", "PUT" }, { "action", "drop" }, { "times", -1 } };
        const QJsonObject granted { { "method", "PUT" }, { "status", 204 } };
        QTest::newRow("the service refuses the grant") << m_b.id << refused << 403;
        QTest::newRow("the grant fails") << m_b.id << failed << 500;
        QTest::newRow("the grant has no answer") << m_b.id << unanswered << 404;
        QTest::newRow("no address for the invited hub") << kUnaddressedHub << granted << 404;
    }

    // An invitation that fails on this side (a grant the service does not give, an invitation
    // that cannot be addressed) ends with its failure's code: the service's status, or 404 when
    // nothing answered. Never 0 or 1, which say that the other hub refused or was busy.
    void failedInvitationIsNoRefusal()
    {
        QFETCH(QString, hubId);
        QFETCH(QJsonObject, grantRule);
        QFETCH(int, code);
        const QString workspaceId = openOwnWorkspace(*m_hubA);
        QVERIFY(!workspaceId.isEmpty());
        grantRule.insert("path", "/sec/hub/workspaces/" + workspaceId + "/grant-access");
        m_peers.cloud().script(grantRule);
        m_recordA->clear();
        a().inviteToHub(hubId, workspaceId);
        QVERIFY(m_recordA->wait("inviteRefused"));
        const QString name = hubId == m_b.id ? m_b.name : QStringLiteral("Epsilon");
        QCOMPARE(m_recordA->lastArguments("inviteRefused"), QVariantList({ name, code }));
        QCOMPARE(a().workspaceInviteStatus(), H::WORKSPACE_STATUS_INVITE_NONE);
        QVERIFY(a().isConnectedToXMPPServers());
    }

    // ---------------------------------------------------------------- the REST-driven flows

    // The workspace operations' and the feedback's results reach the controller's signals, and
    // through them the workspace list control.
    void restFlowsReachTheController()
    {
        const QString workspaceId = openOwnWorkspace(*m_hubA);
        QVERIFY(!workspaceId.isEmpty());
        WorkspacesListControl list(nullptr, &a(), nullptr);
        list.retrieveWorkspaces();
        QVERIFY(m_recordA->wait("workspacesRetrieved"));
        QVERIFY(list.list().workspaceById(workspaceId));

        a().submitFeedback(QStringLiteral("Ada"), QStringLiteral("Lovelace"), QStringLiteral("ada@example.test"),
                           QStringLiteral("Works"));
        QVERIFY(a().submittingFeedback());
        QVERIFY(m_recordA->wait("feedbackOk"));
        QVERIFY(!a().submittingFeedback());
        QCOMPARE(m_recordA->names({ "submittingFeedbackChanged", "feedbackOk", "feedbackError" }),
                 QStringList({ "submittingFeedbackChanged", "feedbackOk", "submittingFeedbackChanged" }));
    }

    // ---------------------------------------------------------------- time-outs

    void lookupTimeouts_data()
    {
        QTest::addColumn<QString>("flow");
        QTest::addColumn<QJsonObject>("rule");
        const QJsonObject silence { { "element", "get-hub-jid" }, { "silent", true } };
        const QJsonObject unknown { { "element", "get-hub-jid" }, { "status", "away" } };
        QTest::newRow("call, no answer") << "call" << silence;
        QTest::newRow("call, a status the messenger does not know") << "call" << unknown;
        QTest::newRow("join, a status the messenger does not know") << "join" << unknown;
        QTest::newRow("invitation, a status the messenger does not know") << "invitation" << unknown;
    }

    // Every look-up ends: a hub server that answers nothing the flow can take leaves it searching
    // for 10 s, then the hub is not found.
    void lookupTimeouts()
    {
        QFETCH(QString, flow);
        QFETCH(QJsonObject, rule);
        QString workspaceId;
        if (flow == "invitation")
            workspaceId = openOwnWorkspace(*m_hubA);
        m_peers.hubServer().clearReceived();
        m_peers.hubServer().script(rule);
        MessageCapture messages;
        if (flow == "call")
            a().callToHub(m_b.id);
        else if (flow == "join")
            a().joinToHub(m_b.id);
        else
            a().inviteToHub(m_b.id, workspaceId);
        const QByteArray notFound = flow == "call" ? "callHubIdNotExist" : flow == "join" ? "joinHubIdNotExist" : "inviteHubIdNotExist";
        QVERIFY(PeerProcess::waitUntil(
            [&] {
                return rule.contains("silent") ? !m_peers.hubServer().received().filter("get-hub-jid").isEmpty()
                                               : messages.contains(QStringLiteral("status received not known"));
            },
            10000));
        m_clock.advance(9999);
        QCOMPARE(m_recordA->count(notFound), 0);
        m_clock.advance(1);
        QCOMPARE(m_recordA->count(notFound), 1);
        QCOMPARE(m_recordA->lastArguments(notFound).value(0).toString(), m_b.id);
        QCOMPARE(a().callStatus(), H::CALL_STATUS_NONE);
        QCOMPARE(a().workspaceInviteStatus(), H::WORKSPACE_STATUS_INVITE_NONE);
        QCOMPARE(a().workspaceStatus(), flow == "invitation" ? H::WORKSPACE_STATUS_OPEN : H::WORKSPACE_STATUS_NONE);
        QCOMPARE(m_hubA->bridge->operations(), flow == "call" ? QStringList { "hangUp" } : QStringList());
    }

    void lookupOutcomes_data()
    {
        QTest::addColumn<QString>("flow");
        QTest::addColumn<QString>("hubId");
        QTest::addColumn<QByteArray>("outcome");
        QTest::newRow("call, the hub is offline") << "call" << kOfflineHub << QByteArray("callHubIdDisconnected");
        QTest::newRow("join, the hub is offline") << "join" << kOfflineHub << QByteArray("joinHubIdDisconnected");
        QTest::newRow("invitation, the hub is offline") << "invitation" << kOfflineHub << QByteArray("inviteHubIdDisconnected");
        QTest::newRow("call, no such hub") << "call" << "9999" << QByteArray("callHubIdNotExist");
        QTest::newRow("join, no such hub") << "join" << "9999" << QByteArray("joinHubIdNotExist");
    }

    // A hub the hub server places nowhere, or knows offline, ends the look-up at once: the flow is
    // idle without a peer, and the call flow leaves the call bridge hung up like every other way
    // back to no call.
    void lookupOutcomes()
    {
        QFETCH(QString, flow);
        QFETCH(QString, hubId);
        QFETCH(QByteArray, outcome);
        QString workspaceId;
        if (flow == "invitation")
            workspaceId = openOwnWorkspace(*m_hubA);
        m_recordA->clear();
        if (flow == "call")
            a().callToHub(hubId);
        else if (flow == "join")
            a().joinToHub(hubId);
        else
            a().inviteToHub(hubId, workspaceId);
        QVERIFY(m_recordA->wait(outcome));
        const QVariantList arguments = m_recordA->lastArguments(outcome);
        QCOMPARE(arguments.value(0).toString(), hubId);
        if (hubId == kOfflineHub)
            QCOMPARE(arguments.value(1).toString(), QStringLiteral("Delta"));
        QCOMPARE(QList<int>({ a().callStatus(), a().workspaceStatus(), a().workspaceInviteStatus() }),
                 QList<int>({ H::CALL_STATUS_NONE, flow == "invitation" ? H::WORKSPACE_STATUS_OPEN : H::WORKSPACE_STATUS_NONE,
                              H::WORKSPACE_STATUS_INVITE_NONE }));
        QCOMPARE(QStringList({ a().callhubidOtherpeer(), a().joinhubidOtherpeer(), a().invitehubidOtherpeer() }),
                 QStringList({ QString(), QString(), QString() }));
        QCOMPARE(m_hubA->bridge->operations(), flow == "call" ? QStringList { "hangUp" } : QStringList());
    }

    void lookupConnectedWithoutAddress_data()
    {
        QTest::addColumn<QString>("flow");
        QTest::addColumn<QStringList>("heard");
        QTest::newRow("call") << "call" << QStringList { "callError" };
        QTest::newRow("join") << "join" << QStringList();
    }

    // The hub server finds the hub connected but gives no address for it: the flow's first
    // message cannot be sent, which ends the flow with its own failure. The hub is never
    // reported found, so no screen waits on a flow that has already ended.
    void lookupConnectedWithoutAddress()
    {
        QFETCH(QString, flow);
        QFETCH(QStringList, heard);
        m_recordA->clear();
        if (flow == "call")
            a().callToHub(kUnaddressedHub);
        else
            a().joinToHub(kUnaddressedHub);
        const QByteArray status = flow == "call" ? "callStatusChanged" : "workspaceStatusChanged";
        // Searching, found, and back to idle.
        QVERIFY(m_recordA->wait(status, 3));
        drainQueued();
        QCOMPARE(m_recordA->names({ "callHubIdConnected", "joinHubIdConnected", "callError", "joinRefused", "joinWorkspaceError",
                                    "servicesConnectionError" }),
                 heard);
        if (flow == "call")
            QCOMPARE(m_recordA->lastArguments("callError"), QVariantList({ kUnaddressedHub, 0 }));
        QCOMPARE(QList<int>({ a().callStatus(), a().workspaceStatus() }),
                 QList<int>({ H::CALL_STATUS_NONE, H::WORKSPACE_STATUS_NONE }));
        QVERIFY(a().isConnectedToXMPPServers());
        QCOMPARE(m_hubA->bridge->operations(), flow == "call" ? QStringList { "hangUp" } : QStringList());
    }

    void workspaceAnswers_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<QJsonObject>("rule");
        QTest::addColumn<QByteArray>("outcome");
        QTest::addColumn<QVariant>("argument");
        QTest::newRow("open: another hub has it open") << "open" << QJsonObject() << QByteArray("workspaceOngoing")
                                                       << QVariant(QStringLiteral("1001"));
        QTest::newRow("open: an error")
            << "open" << QJsonObject { { "element", "open-workspace" }, { "error", QJsonObject { { "code", 503 } } } }
            << QByteArray("openWorkspaceError") << QVariant(503);
        QTest::newRow("open: no answer") << "open" << QJsonObject { { "element", "open-workspace" }, { "silent", true } }
                                         << QByteArray("openWorkspaceError") << QVariant(404);
        QTest::newRow("join: no answer") << "join" << QJsonObject { { "element", "join-workspace" }, { "silent", true } }
                                         << QByteArray("joinWorkspaceError") << QVariant(404);
    }

    // The hub server's answers to an open or join other than success put the workspace status
    // back to idle with their report; an unanswered request fails with 404 after 10 s.
    void workspaceAnswers()
    {
        QFETCH(QString, request);
        QFETCH(QJsonObject, rule);
        QFETCH(QByteArray, outcome);
        QFETCH(QVariant, argument);
        QString workspaceId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        if (rule.isEmpty())
            workspaceId = openOwnWorkspace(*m_hubA);
        else
            m_peers.hubServer().script(rule);
        m_peers.hubServer().clearReceived();
        if (request == "open") {
            b().openWorkspace(workspaceId);
            QCOMPARE(b().workspaceStatus(), H::WORKSPACE_STATUS_OPENING);
        } else {
            b().setWorkspaceStatus(H::WORKSPACE_STATUS_REQUESTING);
            b().joinWorkspace(workspaceId);
            QCOMPARE(b().workspaceStatus(), H::WORKSPACE_STATUS_JOINING);
        }
        if (rule.contains("silent")) {
            const QString element = request == "open" ? "open-workspace" : "join-workspace";
            QVERIFY(PeerProcess::waitUntil([&] { return !m_peers.hubServer().received().filter(element).isEmpty(); }, 10000));
            m_clock.advance(9999);
            QCOMPARE(m_recordB->count(outcome), 0);
            m_clock.advance(1);
            QCOMPARE(m_recordB->count(outcome), 1);
        } else {
            QVERIFY(m_recordB->wait(outcome));
        }
        QCOMPARE(m_recordB->lastArguments(outcome), QVariantList { argument });
        QCOMPARE(b().workspaceStatus(), H::WORKSPACE_STATUS_NONE);
        QCOMPARE(m_recordB->count("servicesConnectionError"), 0);
    }

    // A pending file invitation's time-out is stopped only by that invitation's own end: not by
    // the presentation's other messages, nor by an answer from another hub.
    void fileInvitationEndsOnlyByItsOwnAnswer()
    {
        a().inviteToFile(m_b.id, QStringLiteral("w-1"), kFile, kFileName);
        QVERIFY(m_recordB->wait("inviteToFileReceived"));
        QSignalSpy opened(m_hubB->messenger.get(), &XMPPMessenger::openingFileReceived);
        a().openingFile(m_b.id, QStringLiteral("w-1"), kFile);
        a().closingFile(m_b.id, QStringLiteral("w-1"), kFile);
        QSignalSpy forged(m_hubA->messenger.get(), &XMPPMessenger::rejectInviteToFileReceived);
        QVERIFY(m_other->rejectInviteToFile(m_a.id, QStringLiteral("w-1"), kFile, kFileName));
        QVERIFY(forged.wait(5000));
        QVERIFY(opened.count() > 0 || opened.wait(5000));
        QCOMPARE(a().workspaceInviteToFileStatus(), H::WORKSPACE_STATUS_INVITE_FILE_INVITING);
        m_clock.advance(20000);
        QCOMPARE(m_recordA->names({ "inviteToFileTimeout", "inviteToFileRejected" }), QStringList { "inviteToFileTimeout" });
        QCOMPARE(m_recordA->lastArguments("inviteToFileTimeout").value(0).toString(), kFile);
        QCOMPARE(a().workspaceInviteToFileStatus(), H::WORKSPACE_STATUS_INVITE_FILE_NONE);
        QCOMPARE(b().workspaceInviteToFileStatus(), H::WORKSPACE_STATUS_INVITE_FILE_NONE);
    }

    // The invited hub's acceptance says whether it went: yes while the invitation is pending (the
    // inviter hears it), no once the invitation has run out (nothing reaches the inviter).
    void fileAcceptanceSaysWhetherItWent()
    {
        a().inviteToFile(m_b.id, QStringLiteral("w-1"), kFile, kFileName);
        QVERIFY(m_recordB->wait("inviteToFileReceived"));
        QVERIFY(b().acceptInviteToFile());
        QVERIFY(m_recordA->wait("inviteToFileAccepted"));

        a().inviteToFile(m_b.id, QStringLiteral("w-1"), kFile, kFileName);
        QVERIFY(m_recordB->wait("inviteToFileReceived", 2));
        m_clock.advance(20000);
        QCOMPARE(m_recordB->count("inviteToFileTimeout"), 1);
        QSignalSpy acceptances(m_hubA->messenger.get(), &XMPPMessenger::acceptInviteToFileReceived);
        QVERIFY(!b().acceptInviteToFile());
        // A message sent after it arrives after anything sent before it.
        QSignalSpy opened(m_hubA->messenger.get(), &XMPPMessenger::openingFileReceived);
        b().openingFile(m_a.id, QStringLiteral("w-1"), kFile);
        QVERIFY(opened.wait(5000));
        QCOMPARE(acceptances.count(), 0);
        QCOMPARE(m_recordA->count("inviteToFileAccepted"), 1);
        QCOMPARE(m_recordB->count("servicesConnectionError"), 0);
    }
};

TESSARY_TEST_MAIN(TestHubFlows, QCoreApplication)
#include "tst_hubflows.moc"
