// Hubs as processes of their own (hub_driver), each with its own account, data folder and
// settings, on one XMPP server with the hub server stand-in and the cloud stand-in: the sign-in
// and its keep-alive, an aborted sign-in, calls with the fake call bridge on both sides, joins
// with the grant at the cloud service, a full workspace, invitations, file presentations on a
// test clock, and what a crash of the XMPP server leaves.

#include "network/rest/PlovantAPI.h"
#include "network/rest/responses/CreateWorkspaceResponse.h"
#include "tests/common/CloudClientSettings.h"
#include "tests/common/PeerProcess.h"
#include "tests/common/TestEnvironment.h"
#include "tests/hub/HubProcess.h"
#include "xmpp/XMPPMessenger.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QRegularExpressionMatch>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

const QStringList kSignIn { "loginOk", "loginFullDone", "loginError", "servicesConnectionError" };
const QString kFile = QStringLiteral("{0f1e2d3c-4b5a-4978-8695-a4b3c2d1e0f9}");
const QString kFileName = QStringLiteral("Quarterly review.pptx");

// The values a status took, from its change signals on: index 0 call, 1 workspace, 2
// invitation, 3 file invitation.
QList<int> statusSequence(HubProcess& hub, int from, int which)
{
    static const char* const changes[] = { "callStatusChanged", "workspaceStatusChanged", "workspaceInviteStatusChanged",
                                            "workspaceInviteToFileStatusChanged" };
    QList<int> values;
    const QList<HubProcess::Event> events = hub.events();
    for (int i = from; i < events.size(); ++i)
        if (events.at(i).signal == QLatin1String(changes[which]))
            values.append(events.at(i).status.value(which));
    return values;
}

} // namespace

class TestHubProcesses : public QObject
{
    Q_OBJECT

private:
    HubPeers m_peers;
    TestHubAccount m_alpha, m_beta, m_gamma, m_forger;
    std::unique_ptr<HubProcess> m_a, m_b, m_c;
    QString m_workspace;

    std::unique_ptr<HubProcess> started(const TestHubAccount& account, const QStringList& options = { "--manual-clock" })
    {
        auto hub = std::make_unique<HubProcess>(m_peers, account, options);
        return hub->start() ? std::move(hub) : nullptr;
    }

    // The three hubs running and signed in, as the first case leaves them: a case run on its own
    // (or after one that failed half-way) starts and signs in those that are not.
    bool _hubsSignedIn()
    {
        const std::pair<std::unique_ptr<HubProcess>*, const TestHubAccount*> hubs[] = { { &m_a, &m_alpha }, { &m_b, &m_beta }, { &m_c, &m_gamma } };
        for (const auto& [hub, account] : hubs) {
            if (*hub)
                continue;
            *hub = started(*account);
            if (!*hub || !(*hub)->signIn())
                return false;
        }
        return true;
    }

    // A's workspace open at A, as the cases before leave it.
    bool _workspaceOpenAtA()
    {
        if (!_hubsSignedIn())
            return false;
        if (m_a->status().value(1) == 5)
            return true;
        const int from = m_a->mark();
        m_a->call("openWorkspace", { m_workspace });
        return m_a->waitForSignal("workspaceOpen", from) >= 0;
    }

    // B in A's open workspace, as joinWithGrantAndAFullWorkspace leaves it: the hub a file is
    // shown to, and one that has a workspace to invite others into.
    bool _workspaceSharedWithB()
    {
        if (!_workspaceOpenAtA())
            return false;
        if (m_b->status().value(1) == 5)
            return true;
        const int fromA = m_a->mark(), fromB = m_b->mark();
        m_b->call("joinToHub", { m_alpha.id });
        if (m_a->waitForSignal("joinRequest", fromA) < 0)
            return false;
        m_a->call("acceptJoin", { m_beta.id, m_beta.name, m_workspace });
        return m_b->waitForSignal("workspaceJoined", fromB) >= 0;
    }

    // A workspace of the hub at the cloud service.
    QString cloudWorkspace(const TestHubAccount& owner)
    {
        Plovant::PlovantAPI api(cloudClientSettings(m_peers.cloud()));
        api.setApiToken(m_peers.cloud().issueToken(owner.serial));
        auto* response = api.createWorkspace(QStringLiteral("Review"), QString(), 1920, 1080);
        QSignalSpy created(response, &Plovant::CreateWorkspaceResponse::workspaceCreated);
        return created.wait(10000) ? created.constFirst().value(0).value<Plovant::HubWorkspaceInfo>().uuid() : QString();
    }

private slots:
    void initTestCase()
    {
        qRegisterMetaType<Plovant::HubWorkspaceInfo>();
        m_peers.setXmppLogLevel(QStringLiteral("debug"));
        QString error;
        QVERIFY2(m_peers.start(&error), qPrintable(error));
        m_alpha = m_peers.addHub(QStringLiteral("2001"), QStringLiteral("Alpha"));
        m_beta = m_peers.addHub(QStringLiteral("2002"), QStringLiteral("Beta"));
        m_gamma = m_peers.addHub(QStringLiteral("2003"), QStringLiteral("Gamma"));
        m_forger = m_peers.addHub(QStringLiteral("2004"), QStringLiteral("Delta"));
        m_workspace = cloudWorkspace(m_alpha);
        QVERIFY(!m_workspace.isEmpty());
    }

    void cleanupTestCase()
    {
        m_c.reset();
        m_b.reset();
        m_a.reset();
    }

    // Each hub signs in to the cloud service, then to the XMPP server; the REST sign-in carries
    // the local account and the hub's serial number.
    void signInSequence()
    {
        m_peers.cloud().clearRequests();
        m_a = started(m_alpha);
        m_b = started(m_beta);
        m_c = started(m_gamma);
        QVERIFY(m_a && m_b && m_c);
        for (HubProcess* hub : { m_a.get(), m_b.get(), m_c.get() }) {
            QVERIFY(hub->signIn());
            QCOMPARE(hub->signalNames(0, kSignIn), QStringList({ "loginOk", "loginFullDone" }));
            QCOMPARE(hub->status(), QList<int>({ -1, -1, -1, -1 }));
        }
        int signIns = 0;
        for (const RecordedRequest& request : m_peers.cloud().requests())
            signIns += request.method == "POST" && request.path.endsWith("/login") && !request.header("X-User-Id").isEmpty()
                && request.body.contains(m_alpha.serial.toUtf8() + "\"") + request.body.contains(m_beta.serial.toUtf8() + "\"")
                    + request.body.contains(m_gamma.serial.toUtf8() + "\"");
        QCOMPARE(signIns, 3);
    }

    // Once signed in the hub pings the server every 15 s: the server sees the first ping of A's
    // session 15 s after A authenticated (the log's times are whole seconds).
    void keepAliveSeenByTheServer()
    {
        QVERIFY(_hubsSignedIn());
        const QRegularExpression authenticated(QStringLiteral("^\\w+ +\\d+ ([\\d:]+) (c2s\\S+)\\s+info\\s+Authenticated as %1@")
                                                   .arg(QRegularExpression::escape(m_alpha.serial)),
                                               QRegularExpression::MultilineOption);
        const QRegularExpressionMatch session = authenticated.match(QString::fromUtf8(m_peers.xmpp().log()));
        QVERIFY(session.hasMatch());
        const QRegularExpression ping(QStringLiteral("^\\w+ +\\d+ ([\\d:]+) %1\\s+debug\\s+Received\\[c2s\\]: <iq (?=[^>]*type='get')(?=[^>]*to='%2')")
                                          .arg(QRegularExpression::escape(session.captured(2)),
                                               QRegularExpression::escape(QLatin1String(ProsodyServer::domain))),
                                      QRegularExpression::MultilineOption);
        QRegularExpressionMatch first;
        QVERIFY(PeerProcess::waitUntil(
            [&] {
                first = ping.match(QString::fromUtf8(m_peers.xmpp().log()));
                return first.hasMatch();
            },
            25000));
        const auto time = [](const QString& text) { return QTime::fromString(text, QStringLiteral("HH:mm:ss")); };
        const int after = (time(session.captured(1)).secsTo(time(first.captured(1))) + 86400) % 86400;
        QVERIFY2(after >= 14 && after <= 16, qPrintable(first.captured(0) + QStringLiteral(" after ") + QString::number(after)));
    }

    // An aborted sign-in ends with loginError(0).
    void abortLogin()
    {
        m_peers.cloud().script({ { "method", "POST" }, { "path", "/login" }, { "action", "stall" } });
        m_peers.cloud().clearRequests();
        auto hub = started(m_forger);
        QVERIFY(hub);
        hub->call("login");
        QVERIFY(m_peers.cloud().waitForRequests(1));
        hub->call("abortLogin");
        const int error = hub->waitForSignal("loginError");
        QVERIFY(error >= 0);
        QCOMPARE(hub->argsAt(error), QJsonArray { 0 });
        QCOMPARE(hub->signalNames(0, kSignIn), QStringList { "loginError" });
        m_peers.cloud().clearScript();
    }

    // Caller and callee go through their statuses, the bridges are driven on both sides, and
    // either side's hang-up ends the call on both.
    void callAndHangUp_data() { HubProcess::addHangUpRows(); }

    void callAndHangUp()
    {
        QVERIFY(_hubsSignedIn());
        QFETCH(bool, callerHangsUp);
        const int fromA = m_a->mark(), fromB = m_b->mark();
        QVERIFY(HubProcess::connectCall(*m_a, *m_b, HubProcess::Bridges::Fake));
        QCOMPARE(statusSequence(*m_a, fromA, 0), QList<int>({ 0, 1, 3, 4 }));
        QCOMPARE(statusSequence(*m_b, fromB, 0), QList<int>({ 2, 3, 4 }));
        QCOMPARE(m_a->bridgeOperations(fromA), QStringList({ "createCall(true)", "doCall", "enableCamera(true,false)", "enableMic(true,false)" }));
        QCOMPARE(m_b->bridgeOperations(fromB), QStringList({ "createCall(false)", "enableCamera(true,false)", "enableMic(true,false)" }));
        QCOMPARE(m_b->argsAt(m_b->waitForSignal("callReceived", fromB)), QJsonArray({ m_alpha.id, m_alpha.name }));
        QVERIFY(m_a->waitForSignal("callCameraChanged", fromA) >= 0);

        HubProcess& closing = callerHangsUp ? *m_a : *m_b;
        HubProcess& closed = callerHangsUp ? *m_b : *m_a;
        const int mark = closed.mark(), closingMark = closing.mark();
        closing.call("closeCall");
        const int end = closed.waitForSignal("callClosed", mark);
        QVERIFY(end >= 0);
        QCOMPARE(closed.argsAt(end), QJsonArray { closing.account().name });
        QCOMPARE(closed.status().value(0), -1);
        QVERIFY(closed.bridgeOperations(mark).contains("hangUp"));
        QVERIFY(closing.waitFor([](const HubProcess::Event& e) { return e.bridge == "hangUp"; }, closingMark) >= 0);
        QCOMPARE(closing.bridgeOperations(closingMark).first(), QStringLiteral("stopLocalCamera"));
        QCOMPARE(closing.status().value(0), -1);
    }

    // A hub in a call refuses another call with "busy"; the call goes on.
    void busyRefusal()
    {
        QVERIFY(_hubsSignedIn());
        QVERIFY(HubProcess::connectCall(*m_a, *m_b, HubProcess::Bridges::Fake));
        const int fromC = m_c->mark();
        m_c->call("callToHub", { m_beta.id });
        const int refused = m_c->waitForSignal("callRefused", fromC);
        QVERIFY(refused >= 0);
        QCOMPARE(m_c->argsAt(refused), QJsonArray({ m_beta.name, 1 }));
        QCOMPARE(statusSequence(*m_c, fromC, 0), QList<int>({ 0, 1, -1 }));
        QCOMPARE(m_b->status().value(0), 4);
        m_a->call("closeCall");
        QVERIFY(m_b->waitForSignal("callClosed", 0) >= 0);
    }

    // A third hub's answer does not end a call request: neither under the called hub's id (the
    // messenger drops it: the hub server does not place that hub there) nor under its own (the
    // controller drops it: it is not the hub called).
    void forgedAnswerFromAThirdHub()
    {
        QVERIFY(_hubsSignedIn());
        XMPPMessenger forger;
        QVERIFY(m_peers.signInMessenger(forger, m_forger, m_alpha.id));

        const int fromA = m_a->mark(), fromB = m_b->mark();
        m_a->call("callToHub", { m_beta.id });
        QVERIFY(m_b->waitForSignal("callReceived", fromB) >= 0);
        forger.setHubName(m_forger.name);
        for (const QString& claimed : { m_beta.id, m_forger.id }) {
            forger.setHubId(claimed);
            QVERIFY(forger.callAccepted(m_alpha.id));
        }
        // Behind the forged answers: A refuses this call request as busy, so it has taken them.
        forger.setHubId(m_forger.id);
        QSignalSpy busy(&forger, &XMPPMessenger::callRefusedReceived);
        QVERIFY(forger.callToHub(m_alpha.id));
        QVERIFY(busy.wait(10000));
        QCOMPARE(m_a->status().value(0), 1);
        QCOMPARE(m_a->signalNames(fromA, { "callAccepted", "callConnected" }), QStringList());
        QVERIFY(m_a->bridgeOperations(fromA).isEmpty());

        // The called hub's own answer is still taken.
        m_b->call("acceptCall");
        QVERIFY(m_a->waitForSignal("callAccepted", fromA) >= 0);
        m_a->call("closeCall");
        QVERIFY(m_b->waitForSignal("callClosed", fromB) >= 0);
        forger.logout();
    }

    // B asks A to join A's open workspace; A's grant reaches the cloud service, then B joins on
    // the hub server. A third hub granted access finds the workspace full.
    void joinWithGrantAndAFullWorkspace()
    {
        QVERIFY(_hubsSignedIn());
        int fromA = m_a->mark();
        m_a->call("openWorkspace", { m_workspace });
        QVERIFY(m_a->waitForSignal("workspaceOpen", fromA) >= 0);
        QCOMPARE(statusSequence(*m_a, fromA, 1), QList<int>({ 4, 5 }));

        m_peers.cloud().clearRequests();
        const int fromB = m_b->mark();
        fromA = m_a->mark();
        m_b->call("joinToHub", { m_alpha.id });
        const int request = m_a->waitForSignal("joinRequest", fromA);
        QVERIFY(request >= 0);
        QCOMPARE(m_a->argsAt(request), QJsonArray({ m_beta.id, m_beta.name }));
        m_a->call("acceptJoin", { m_beta.id, m_beta.name, m_workspace });
        QVERIFY(m_b->waitForSignal("workspaceJoined", fromB) >= 0);
        QCOMPARE(statusSequence(*m_b, fromB, 1), QList<int>({ 0, 1, 2, 5 }));
        const QVector<RecordedRequest> requests = m_peers.cloud().requests();
        QVERIFY(std::any_of(requests.begin(), requests.end(), [&](const RecordedRequest& r) {
            return r.method == "PUT" && r.path.endsWith(m_workspace.toUtf8() + "/grant-access") && r.body.contains(m_beta.id.toUtf8());
        }));
        QVERIFY(m_a->waitFor([&](const HubProcess::Event& e) { return e.signal == "joinhubidOtherpeerChanged" && e.args == QJsonArray { m_beta.id }; },
                             fromA) >= 0);

        const int fromC = m_c->mark();
        fromA = m_a->mark();
        m_c->call("joinToHub", { m_alpha.id });
        QVERIFY(m_a->waitForSignal("joinRequest", fromA) >= 0);
        m_a->call("acceptJoin", { m_gamma.id, m_gamma.name, m_workspace });
        const int full = m_c->waitForSignal("workspaceFullJoining", fromC);
        QVERIFY(full >= 0);
        QCOMPARE(m_c->argsAt(full), QJsonArray { m_workspace });
        QCOMPARE(m_c->status().value(1), -1);
    }

    void invitation_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("accepted") << "acceptInvite";
        QTest::newRow("refused") << "rejectInvite";
        QTest::newRow("cancelled") << "cancelInvite";
    }

    // A invites C into its open workspace: the grant first, then the invitation; C's answer (or
    // A's cancel) ends it on both hubs.
    void invitation()
    {
        QVERIFY(_workspaceOpenAtA());
        QFETCH(QString, answer);
        const int fromA = m_a->mark(), fromC = m_c->mark();
        m_a->call("inviteToHub", { m_gamma.id, m_workspace });
        const int request = m_c->waitForSignal("inviteRequest", fromC);
        QVERIFY(request >= 0);
        QCOMPARE(m_c->argsAt(request), QJsonArray({ m_alpha.name, m_alpha.id, m_workspace }));
        QCOMPARE(statusSequence(*m_a, fromA, 2), QList<int>({ 0, 1 }));
        if (answer == "acceptInvite")
            m_c->call(answer, { m_alpha.id, m_alpha.name, m_workspace });
        else if (answer == "rejectInvite")
            m_c->call(answer, { m_alpha.id });
        else
            m_a->call(answer);
        const QString heard = answer == "acceptInvite" ? "inviteAccepted" : answer == "rejectInvite" ? "inviteRefused" : "inviteCanceled";
        HubProcess& hearing = answer == "cancelInvite" ? *m_c : *m_a;
        const int end = hearing.waitForSignal(heard, answer == "cancelInvite" ? fromC : fromA);
        QVERIFY(end >= 0);
        const QJsonArray expected = answer == "acceptInvite" ? QJsonArray { m_gamma.name }
                                  : answer == "rejectInvite" ? QJsonArray { m_gamma.name, 0 }
                                                             : QJsonArray { m_alpha.name };
        QCOMPARE(hearing.argsAt(end), expected);
        QCOMPARE(m_a->status().value(2), -1);
        QCOMPARE(m_c->status().value(2), -1);
        QCOMPARE(statusSequence(*m_c, fromC, 2), QList<int>({ 2, -1 }));
    }

    // Every refusal code of a join and of an invitation, as the asking hub receives it: the
    // refusing hub's name and the code, and the asking hub back to idle.
    void refusalCodes_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("code");
        QTest::newRow("join refused by the user") << "joinToHub" << "rejectJoinByUser" << 0;
        QTest::newRow("join refused: no open workspace") << "joinToHub" << "rejectJoinByNotActive" << 1;
        QTest::newRow("join refused as busy") << "joinToHub" << "rejectJoinByBusy" << 2;
        QTest::newRow("invitation refused by the user") << "inviteToHub" << "rejectInvite" << 0;
        QTest::newRow("invitation refused: already invited") << "inviteToHub" << "ringing" << 1;
        // Last: A's workspace is open again only after B, still in it, has left it too.
        QTest::newRow("join refused: no open workspace, automatically") << "joinToHub" << "closed" << 1;
    }

    void refusalCodes()
    {
        QVERIFY(_workspaceSharedWithB());
        QFETCH(QString, request);
        QFETCH(QString, answer);
        QFETCH(int, code);
        // A is the hub asked (its workspace open unless the row closes it); C asks.
        const bool join = request == QLatin1String("joinToHub");
        if (answer == QLatin1String("closed")) {
            const int from = m_a->mark();
            m_a->call("closeWorkspace", { m_workspace });
            QVERIFY(m_a->waitForSignal("workspaceClosed", from) >= 0);
        } else if (m_a->status().value(1) != 5) {
            const int from = m_a->mark();
            m_a->call("openWorkspace", { m_workspace });
            QVERIFY(m_a->waitForSignal("workspaceOpen", from) >= 0);
        }
        // An invitation under way at the invited hub: B's, still unanswered.
        if (answer == QLatin1String("ringing")) {
            const int fromC = m_c->mark();
            m_b->call("inviteToHub", { m_gamma.id, m_workspace });
            QVERIFY(m_c->waitForSignal("inviteRequest", fromC) >= 0);
        }
        HubProcess& asking = join ? *m_c : *m_a;
        HubProcess& asked = join ? *m_a : *m_c;
        const TestHubAccount& askedAccount = join ? m_alpha : m_gamma;
        const int fromAsking = asking.mark(), fromAsked = asked.mark();
        if (join)
            asking.call(request, { askedAccount.id });
        else
            asking.call(request, { askedAccount.id, m_workspace });
        if (answer == QLatin1String("rejectJoinByUser") || answer == QLatin1String("rejectJoinByNotActive")
            || answer == QLatin1String("rejectJoinByBusy") || answer == QLatin1String("rejectInvite")) {
            QVERIFY(asked.waitForSignal(join ? "joinRequest" : "inviteRequest", fromAsked) >= 0);
            asked.call(answer, { join ? m_gamma.id : m_alpha.id });
        }
        const int refused = asking.waitForSignal(join ? "joinRefused" : "inviteRefused", fromAsking);
        QVERIFY(refused >= 0);
        QCOMPARE(asking.argsAt(refused), QJsonArray({ askedAccount.name, code }));
        QCOMPARE(asking.status().value(join ? 1 : 2), -1);
        // A refusal made without the user never reached the user.
        if (answer == QLatin1String("closed") || answer == QLatin1String("ringing"))
            QCOMPARE(asked.signalNames(fromAsked, { "joinRequest", "inviteRequest" }), QStringList());

        if (answer == QLatin1String("ringing")) {
            const int fromB = m_b->mark();
            m_c->call("rejectInvite", { m_beta.id });
            QVERIFY(m_b->waitForSignal("inviteRefused", fromB) >= 0);
        } else if (answer == QLatin1String("closed")) {
            const int fromB = m_b->mark();
            m_b->call("closeWorkspace", { m_workspace });
            QVERIFY(m_b->waitForSignal("workspaceClosed", fromB) >= 0);
            const int fromA = m_a->mark();
            m_a->call("openWorkspace", { m_workspace });
            QVERIFY(m_a->waitForSignal("workspaceOpen", fromA) >= 0);
        }
    }

    void presentation_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("accepted") << "acceptInviteToFile";
        QTest::newRow("rejected") << "rejectInviteToFile";
        QTest::newRow("timed out") << QString();
    }

    // A invites B to watch a file: B's answer, or 20 s on the test clock, ends it on both hubs.
    void presentation()
    {
        QVERIFY(_workspaceSharedWithB());
        QFETCH(QString, answer);
        const int fromA = m_a->mark(), fromB = m_b->mark();
        m_a->call("inviteToFile", { m_beta.id, m_workspace, kFile, kFileName });
        const int received = m_b->waitForSignal("inviteToFileReceived", fromB);
        QVERIFY(received >= 0);
        QCOMPARE(m_b->argsAt(received), QJsonArray({ m_alpha.id, m_beta.id, m_alpha.name, m_workspace, kFile, kFileName }));
        QCOMPARE(m_a->status().value(3), 0);
        QCOMPARE(m_b->status().value(3), 1);
        QString heard;
        if (answer.isEmpty()) {
            m_a->advance(19999);
            m_b->advance(19999);
            QVERIFY(m_a->waitForSignal("inviteToFileTimeout", fromA, 1000) < 0);
            m_a->advance(1);
            m_b->advance(1);
            heard = "inviteToFileTimeout";
            const int end = m_b->waitForSignal(heard, fromB);
            QVERIFY(end >= 0);
            QCOMPARE(m_b->argsAt(end), QJsonArray { kFile });
        } else {
            m_b->call(answer);
            heard = answer == "acceptInviteToFile" ? "inviteToFileAccepted" : "inviteToFileRejected";
        }
        const int end = m_a->waitForSignal(heard, fromA);
        QVERIFY(end >= 0);
        QCOMPARE(m_a->argsAt(end), answer.isEmpty() ? QJsonArray { kFile } : QJsonArray({ kFile, m_beta.id }));
        QCOMPARE(m_a->status().value(3), -1);
        QCOMPARE(m_b->status().value(3), -1);
    }

    // The XMPP server crashes while every status machine is busy: each hub reports the loss once,
    // every status goes back to idle and the call bridge is hung up.
    void xmppServerKilled()
    {
        QVERIFY(_workspaceOpenAtA());
        QVERIFY(HubProcess::connectCall(*m_a, *m_b, HubProcess::Bridges::Fake));
        const int fromB = m_b->mark(), fromC = m_c->mark();
        m_a->call("inviteToHub", { m_gamma.id, m_workspace });
        QVERIFY(m_c->waitForSignal("inviteRequest", fromC) >= 0);
        m_a->call("inviteToFile", { m_beta.id, m_workspace, kFile, kFileName });
        QVERIFY(m_b->waitForSignal("inviteToFileReceived", fromB) >= 0);
        QCOMPARE(m_a->status(), QList<int>({ 4, 5, 1, 0 }));

        const int marks[] = { m_a->mark(), m_b->mark(), m_c->mark() };
        QVERIFY(m_peers.xmpp().kill());
        HubProcess* hubs[] = { m_a.get(), m_b.get(), m_c.get() };
        for (int i = 0; i < 3; ++i) {
            HubProcess& hub = *hubs[i];
            const int lost = hub.waitForSignal("servicesConnectionError", marks[i], 20000);
            QVERIFY(lost >= 0);
            // Nothing else will report it again.
            QVERIFY(hub.waitForSignal("servicesConnectionError", lost + 1, 1500) < 0);
            QCOMPARE(hub.status(), QList<int>({ -1, -1, -1, -1 }));
        }
        QVERIFY(m_a->bridgeOperations(marks[0]).contains("hangUp"));
        QVERIFY(m_b->bridgeOperations(marks[1]).contains("hangUp"));
    }
};

TESSARY_TEST_MAIN(TestHubProcesses, QCoreApplication)
#include "tst_hubprocesses.moc"
