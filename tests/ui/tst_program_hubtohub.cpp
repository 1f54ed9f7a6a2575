// The program between hubs, through its screens: the program signs in as one hub on the local
// peers and other hubs run as processes of their own (hub_driver). Two join requests asked on the
// program's prompt one after the other, a join request answered on the prompt (refused,
// accepted), a third hub refused as busy without a prompt, and an invitation refused, left to run
// out, and accepted; each answer is seen at the other hub. A saved session that another hub holds
// open is joined through the join screen, which then gives way to the board.

#include "network/rest/PlovantAPI.h"
#include "network/rest/responses/CreateWorkspaceResponse.h"
#include "network/rest/responses/GrantAccessResponse.h"
#include "network/rest/responses/SaveWorkspaceResponse.h"
#include "tests/common/CloudClientSettings.h"
#include "tests/common/ProgramFixture.h"
#include "tests/common/ProgramRunner.h"
#include "tests/common/SocketIOStandIn.h"
#include "tests/common/SyntheticKeyboard.h"
#include "tests/common/SyntheticPointer.h"
#include "tests/common/TestEnvironment.h"
#include "tests/common/VirtualDisplay.h"
#include "tests/hub/HubPeers.h"
#include "tests/hub/HubProcess.h"
#include "tests/ui/ProgramScreens.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QPixmap>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <csignal>
#include <memory>

using namespace ProgramScreens;

namespace {

// The request box's reject button beside its accept (the places of the invitation prompt, whose
// dark background promptShown reads).
const QPoint rejectButton(1015, 635);
// The OK of the message that a workspace is full.
const QPoint fullMessageOk(960, 643);
// The bottom bar's menu button and its "Saved sessions"; the saved sessions list's search field
// and the first card of the list.
const QPoint bottomMenuButton(24, 1056);
const QPoint savedSessionsAction(161, 970);
const QPoint sessionsSearchField(1686, 156);
const QPoint firstSessionCard(620, 500);

// The top panel's Share button in its yellow, which the join screen covers while it is shown.
bool shareButtonShown(const QImage& image)
{
    const QColor colour = image.pixelColor(shareButton.x() - 40, shareButton.y() - 12);
    return colour.red() > 200 && colour.green() > 170 && colour.blue() < 90;
}

// The save prompt's dark overlay over the board and over the board's top buttons (Video call,
// Share), which are bright on a board left uncovered.
bool boardCovered(const QImage& image)
{
    return darkAt(image, { QPoint(300, 300), QPoint(1650, 40), QPoint(1850, 40) });
}

} // namespace

class TestProgramHubToHub : public QObject
{
    Q_OBJECT

private:
    ProgramFixture m_fixture;
    HubPeers& m_peers = m_fixture.peers();
    TestHubAccount m_room, m_alpha, m_beta, m_gamma, m_hall;
    std::unique_ptr<ProgramRunner> m_program;
    std::unique_ptr<HubProcess> m_a, m_b, m_c;
    QString m_screenshots;
    QString m_roomWorkspace;
    QString m_alphaWorkspace;
    // A session of Gamma's, saved, that the program may open from its list.
    QString m_gammaSession;
    bool m_inAlphaWorkspace = false;

    void screenshot(const QString& name) { QVERIFY(saveTestScreen(m_screenshots, name)); }

    std::unique_ptr<HubProcess> signedIn(const TestHubAccount& account)
    {
        auto hub = std::make_unique<HubProcess>(m_peers, account, QStringList());
        return hub->start() && hub->signIn() ? std::move(hub) : nullptr;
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

    // A saved session of the hub that the program's hub may open: the owner grants it access.
    QString savedSessionOf(const TestHubAccount& owner, const QString& title, const TestHubAccount& guest)
    {
        Plovant::PlovantAPI api(cloudClientSettings(m_peers.cloud()));
        api.setApiToken(m_peers.cloud().issueToken(owner.serial));
        auto* response = api.createWorkspace(title, QString(), 1920, 1080);
        QSignalSpy created(response, &Plovant::CreateWorkspaceResponse::workspaceCreated);
        if (!created.wait(10000))
            return QString();
        const QString uuid = created.constFirst().value(0).value<Plovant::HubWorkspaceInfo>().uuid();
        auto* grant = api.grantAccess(uuid, guest.id);
        QSignalSpy granted(grant, &Plovant::GrantAccessResponse::boardUpdated);
        auto* save = api.saveWorkspace(uuid);
        QSignalSpy saved(save, &Plovant::SaveWorkspaceResponse::workspaceSaved);
        if (!(granted.count() > 0 || granted.wait(10000)) || !(saved.count() > 0 || saved.wait(10000)))
            return QString();
        return saved.constFirst().value(0).toBool() ? uuid : QString();
    }

    // The number of times the program reported that prompt shown.
    int promptsShown(const QByteArray& prompt) { return m_program->output().count(prompt + ".shown"); }

    // Waits until the program shows the prompt for the n-th time and its box is on the screen.
    bool waitForPrompt(const QByteArray& prompt, int n)
    {
        if (!QTest::qWaitFor([&] { return promptsShown(prompt) >= n; }, 15000))
            return false;
        return QTest::qWaitFor([] { return promptShown(testScreen()); }, 5000);
    }

    QString keptOutput()
    {
        const QString file = buildTree() + QStringLiteral("/test-output/program-hubtohub.log");
        QDir().mkpath(QFileInfo(file).path());
        QFile log(file);
        if (log.open(QIODevice::WriteOnly))
            log.write(m_program->output());
        return file;
    }

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("The program needs a display");
        qRegisterMetaType<Plovant::HubWorkspaceInfo>();
        QString error;
        QVERIFY2(m_fixture.start(&error), qPrintable(error));
        m_screenshots = screenshotFolder(QStringLiteral("program"));
        m_room = m_peers.addHub(QStringLiteral("300001"), QStringLiteral("Room <b>One</b>"));
        m_alpha = m_peers.addHub(QStringLiteral("300002"), QStringLiteral("Alpha"));
        m_beta = m_peers.addHub(QStringLiteral("300003"), QStringLiteral("Beta"));
        m_gamma = m_peers.addHub(QStringLiteral("300004"), QStringLiteral("Gamma"));
        m_hall = m_peers.addHub(QStringLiteral("300005"), QStringLiteral("Hall"));

        // Saved before the program signs in, so its list holds it from the start.
        m_gammaSession = savedSessionOf(m_gamma, QStringLiteral("Quarterly review"), m_room);
        QVERIFY(!m_gammaSession.isEmpty());

        m_program = std::make_unique<ProgramRunner>(TestEnvironment::instance().root() + QStringLiteral("/hub-room"));
        m_fixture.writeSettings(m_room, *m_program);
        QVERIFY(m_program->start());
        m_a = signedIn(m_alpha);
        m_b = signedIn(m_beta);
        m_c = signedIn(m_gamma);
        QVERIFY(m_a && m_b && m_c);
        QVERIFY2(m_program->waitForOutput(boardShown, 60000), qPrintable(keptOutput()));
        // The program's own new workspace is the one other hubs ask to join.
        static const QRegularExpression opened(QStringLiteral("HubWorkspaceScreen\\.boardShown \\S+"));
        QVERIFY(opened.match(QString::fromUtf8(m_program->output())).hasMatch());
        QTest::qWait(1000);
        QTRY_VERIFY_WITH_TIMEOUT(!promptShown(testScreen()), 10000);
        m_alphaWorkspace = cloudWorkspace(m_alpha);
        QVERIFY(!m_alphaWorkspace.isEmpty());
    }

    void cleanupTestCase()
    {
        if (m_program) {
            keptOutput();
            m_program->sendSignal(SIGTERM);
            m_program->waitForFinished(10000);
        }
        m_c.reset();
        m_b.reset();
        m_a.reset();
    }

    void joinRequestsInTurn_data()
    {
        QTest::addColumn<QString>("withdrawing");
        QTest::newRow("both asked in turn") << QString();
        QTest::newRow("the waiting hub withdraws") << "second";
        QTest::newRow("the hub asked withdraws") << "first";
    }

    // A second hub asks while the program's prompt for the first is up: that prompt stays until
    // it is answered, and the second hub is asked after it. A withdrawal closes only the request
    // of the hub that withdrew; every request that stands gets its answer.
    void joinRequestsInTurn()
    {
        QFETCH(QString, withdrawing);
        SyntheticPointer pointer;
        QVERIFY(pointer.isOpen());
        const auto promptsFor = [&](const TestHubAccount& hub) {
            return m_program->output().count("HubConfirmationRequestJoin.shown " + hub.id.toUtf8());
        };
        const auto requestsReceived = [&] { return m_program->output().count("_onJoinToHubReceived"); };
        const auto refusedWith = [&](HubProcess& hub, int from) {
            const int refused = hub.waitForSignal("joinRefused", from, 15000);
            return refused >= 0 ? hub.argsAt(refused) : QJsonArray();
        };
        // Whatever happens, the next test finds no request open and no prompt up.
        const auto tidy = qScopeGuard([&] {
            for (HubProcess* hub : { m_b.get(), m_c.get() })
                if (hub->status().value(1) == 1)
                    hub->call("cancelJoin");
            QTest::qWait(500);
            if (promptShown(testScreen()))
                pointer.click(rejectButton);
        });
        const int shown = promptsShown("HubConfirmationRequestJoin");
        const int betaPrompts = promptsFor(m_beta), gammaPrompts = promptsFor(m_gamma);
        const int fromB = m_b->mark(), fromC = m_c->mark();
        m_b->call("joinToHub", { m_room.id });
        QVERIFY2(waitForPrompt("HubConfirmationRequestJoin", shown + 1), qPrintable(keptOutput()));
        QCOMPARE(promptsFor(m_beta), betaPrompts + 1);

        const int received = requestsReceived();
        m_c->call("joinToHub", { m_room.id });
        QVERIFY2(QTest::qWaitFor([&] { return requestsReceived() > received; }, 15000), qPrintable(keptOutput()));
        QTest::qWait(500);
        QCOMPARE(promptsShown("HubConfirmationRequestJoin"), shown + 1);
        QVERIFY(promptShown(testScreen()));
        screenshot(QStringLiteral("join-request-second-waits"));
        QCOMPARE(m_b->signalNames(fromB, { "joinRefused", "workspaceJoined" }), QStringList());
        QCOMPARE(m_c->signalNames(fromC, { "joinRefused", "workspaceJoined" }), QStringList());

        if (withdrawing == QLatin1String("second")) {
            m_c->call("cancelJoin");
            QVERIFY2(m_program->waitForOutput("HubBoardWorkspace.joinRequestWithdrawn " + m_gamma.id.toUtf8(), 15000),
                     qPrintable(keptOutput()));
            QTest::qWait(200);
            QVERIFY2(promptShown(testScreen()), "the first hub's question stays up");
            pointer.click(rejectButton);
            QCOMPARE(refusedWith(*m_b, fromB), QJsonArray({ m_room.name, 0 }));
        } else if (withdrawing == QLatin1String("first")) {
            m_b->call("cancelJoin");
            QVERIFY2(QTest::qWaitFor([&] { return promptsFor(m_gamma) > gammaPrompts; }, 15000), qPrintable(keptOutput()));
            QVERIFY(waitForPrompt("HubConfirmationRequestJoin", shown + 2));
            pointer.click(rejectButton);
            QCOMPARE(refusedWith(*m_c, fromC), QJsonArray({ m_room.name, 0 }));
        } else {
            pointer.click(rejectButton);
            QCOMPARE(refusedWith(*m_b, fromB), QJsonArray({ m_room.name, 0 }));
            // Then the hub that waited is asked.
            QVERIFY2(QTest::qWaitFor([&] { return promptsFor(m_gamma) > gammaPrompts; }, 15000), qPrintable(keptOutput()));
            QVERIFY(waitForPrompt("HubConfirmationRequestJoin", shown + 2));
            // The first prompt has gone from the screen, the second is drawn.
            QTest::qWait(500);
            screenshot(QStringLiteral("join-request-second-asked"));
            pointer.click(rejectButton);
            QCOMPARE(refusedWith(*m_c, fromC), QJsonArray({ m_room.name, 0 }));
        }
        QTRY_VERIFY_WITH_TIMEOUT(!promptShown(testScreen()), 5000);
        QTest::qWait(500);
        QCOMPARE(promptsShown("HubConfirmationRequestJoin"), shown + (withdrawing.isEmpty() || withdrawing == "first" ? 2 : 1));
        // A hub that withdrew is not answered.
        if (withdrawing == QLatin1String("second"))
            QCOMPARE(m_c->signalNames(fromC, { "joinRefused", "workspaceJoined" }), QStringList());
        if (withdrawing == QLatin1String("first"))
            QCOMPARE(m_b->signalNames(fromB, { "joinRefused", "workspaceJoined" }), QStringList());
        QCOMPARE(m_b->status().value(1), -1);
        QCOMPARE(m_c->status().value(1), -1);
    }

    // Another hub asks to join the program's workspace: the program's prompt shows who asks,
    // and the answer pressed there reaches the asking hub.
    void joinAnsweredOnThePrompt_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("refused") << false;
        QTest::newRow("accepted") << true;
    }

    void joinAnsweredOnThePrompt()
    {
        QFETCH(bool, accept);
        SyntheticPointer pointer;
        QVERIFY(pointer.isOpen());
        const int shown = promptsShown("HubConfirmationRequestJoin");
        const int fromB = m_b->mark();
        m_peers.cloud().clearRequests();
        m_b->call("joinToHub", { m_room.id });
        QVERIFY2(waitForPrompt("HubConfirmationRequestJoin", shown + 1), qPrintable(keptOutput()));
        screenshot(QStringLiteral("join-request"));
        pointer.click(accept ? acceptButton : rejectButton);
        if (!accept) {
            const int refused = m_b->waitForSignal("joinRefused", fromB, 15000);
            QVERIFY(refused >= 0);
            QCOMPARE(m_b->argsAt(refused), QJsonArray({ m_room.name, 0 }));
            QCOMPARE(m_b->status().value(1), -1);
        } else {
            const int joined = m_b->waitForSignal("workspaceJoined", fromB, 15000);
            QVERIFY2(joined >= 0, qPrintable(keptOutput()));
            m_roomWorkspace = m_b->argsAt(joined).at(0).toString();
            bool granted = false;
            for (const RecordedRequest& request : m_peers.cloud().requests())
                granted |= request.method == "PUT" && request.path.endsWith(m_roomWorkspace.toUtf8() + "/grant-access")
                           && request.body.contains(m_beta.id.toUtf8());
            QVERIFY(granted);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!promptShown(testScreen()), 5000);
    }

    // With two hubs in its workspace, the program refuses a third one as busy, and shows no prompt.
    void thirdHubRefusedAsBusy()
    {
        QVERIFY(!m_roomWorkspace.isEmpty());
        // The hub server's account of who is in the workspace: the program and the hub that joined.
        m_peers.hubServer().clearSent();
        for (const TestHubAccount* hub : { &m_room, &m_beta })
            QVERIFY(m_peers.hubServer().push(m_room.jid(), QStringLiteral("<workspace-joined workspace-id=\"%1\"><hub-info id=\"%2\" "
                                                                          "name=\"%3\"/></workspace-joined>")
                                                               .arg(m_roomWorkspace, hub->id, hub->name.toHtmlEscaped())));
        QTRY_COMPARE_WITH_TIMEOUT(m_peers.hubServer().sent().join(QString()).count(QStringLiteral("<workspace-joined")), 2, 10000);
        const int shown = promptsShown("HubConfirmationRequestJoin");
        const int fromC = m_c->mark();
        m_c->call("joinToHub", { m_room.id });
        const int refused = m_c->waitForSignal("joinRefused", fromC, 15000);
        if (refused < 0 && promptShown(testScreen()))
            SyntheticPointer().click(rejectButton);
        QVERIFY2(refused >= 0, qPrintable(keptOutput()));
        QCOMPARE(m_c->argsAt(refused), QJsonArray({ m_room.name, 2 }));
        QTest::qWait(500);
        QCOMPARE(promptsShown("HubConfirmationRequestJoin"), shown);
        QVERIFY(!promptShown(testScreen()));
    }

    // Another hub invites the program into its workspace: refused on the prompt, refused by the
    // prompt itself after 15 s, and accepted, after which the program joins that workspace.
    void invitationAnsweredOnThePrompt_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("refused") << "refuse";
        QTest::newRow("left unanswered") << "";
        QTest::newRow("accepted") << "accept";
    }

    void invitationAnsweredOnThePrompt()
    {
        QFETCH(QString, answer);
        SyntheticPointer pointer;
        QVERIFY(pointer.isOpen());
        if (m_a->status().value(1) != 5) {
            const int from = m_a->mark();
            m_a->call("openWorkspace", { m_alphaWorkspace });
            QVERIFY(m_a->waitForSignal("workspaceOpen", from) >= 0);
        }
        const int shown = promptsShown("HubIncomingInvite");
        const int fromA = m_a->mark();
        m_a->call("inviteToHub", { m_room.id, m_alphaWorkspace });
        QVERIFY2(waitForPrompt("HubIncomingInvite", shown + 1), qPrintable(keptOutput()));
        const int sent = m_a->waitForSignal("inviteHubIdConnected", fromA);
        QVERIFY(sent >= 0);
        screenshot(QStringLiteral("invitation"));
        if (answer == QLatin1String("accept"))
            pointer.click(acceptButton);
        else if (answer == QLatin1String("refuse"))
            pointer.click(rejectButton);

        const int end = m_a->waitForSignal(answer == QLatin1String("accept") ? "inviteAccepted" : "inviteRefused", fromA, 25000);
        QVERIFY2(end >= 0, qPrintable(keptOutput()));
        QCOMPARE(m_a->argsAt(end), answer == QLatin1String("accept") ? QJsonArray { m_room.name } : QJsonArray({ m_room.name, 0 }));
        if (answer.isEmpty()) {
            // Refused by the prompt, not earlier than its 15 s.
            const qint64 waited = (m_a->events().at(end).ns - m_a->events().at(sent).ns) / 1000000;
            QVERIFY2(waited >= 14500 && waited < 20000, qPrintable(QString::number(waited)));
        }
        QTRY_VERIFY_WITH_TIMEOUT(!promptShown(testScreen()), 5000);
        if (answer != QLatin1String("accept"))
            return;
        // The program leaves its own workspace, offering first to save it, and joins the
        // inviting hub's.
        QVERIFY2(m_program->waitForOutput("HubWorkspaceSave.shown", 15000), qPrintable(keptOutput()));
        QTest::qWait(1000);
        screenshot(QStringLiteral("invitation-save-prompt"));
        QVERIFY(boardCovered(testScreen()));
        const int boards = m_program->output().count(boardShown);
        pointer.click(savePromptDelete);
        QTRY_VERIFY_WITH_TIMEOUT(m_peers.hubServer().received().join(QLatin1Char('\n')).contains(
                                     QRegularExpression(QStringLiteral("<join-workspace[^>]*%1").arg(m_alphaWorkspace))),
                                 30000);
        // Its board is the inviting hub's workspace's.
        QTRY_VERIFY_WITH_TIMEOUT(m_program->output().count(boardShown) > boards, 30000);
        m_inAlphaWorkspace = true;
        QTest::qWait(1000);
        screenshot(QStringLiteral("invitation-accepted"));
        // No invitation of the program's was waiting when its board closed: nothing to withdraw.
        QVERIFY2(!m_program->output().contains("Trying to cancel an invite"), qPrintable(keptOutput()));
    }

    // Two programs, the second on a display of its own. The program shares a workspace with the
    // hub whose workspace it is: its sharing panel names that hub and offers no invitation. That
    // hub invites the other program: refused on the other program's prompt; then accepted into a
    // workspace that two hubs hold already, which the other program is told is full.
    void invitationBetweenTwoPrograms()
    {
        if (!m_inAlphaWorkspace)
            QSKIP("Runs after the program has joined another hub's workspace");
        VirtualDisplay display;
        QVERIFY2(display.start(), qPrintable(display.errorText()));
        ProgramRunner hall(TestEnvironment::instance().root() + QStringLiteral("/hub-hall"));
        m_fixture.writeSettings(m_hall, hall);
        hall.setEnvironmentValue(QStringLiteral("DISPLAY"), display.name());
        QVERIFY(hall.start());
        struct Ending
        {
            ProgramRunner& program;
            ~Ending()
            {
                program.sendSignal(SIGTERM);
                program.waitForFinished(10000);
            }
        } ending { hall };
        QVERIFY2(hall.waitForOutput(boardShown, 60000), hall.output().right(3000).constData());
        SyntheticPointer pointer;
        SyntheticPointer hallPointer(display.name());
        QVERIFY(pointer.isOpen() && hallPointer.isOpen());

        // The program's sharing panel: the other hub in place of the Invite button, which a touch
        // where it would be does not bring up.
        const int inviteScreens = m_program->output().count("HubInviteScreen.shown");
        if (!sharePanelShown(testScreen()))
            pointer.click(shareButton);
        QTRY_VERIFY_WITH_TIMEOUT(sharePanelShown(testScreen()), 5000);
        QTest::qWait(500);
        screenshot(QStringLiteral("share-panel-connected"));
        pointer.click(shareInvite);
        QTest::qWait(2000);
        QCOMPARE(m_program->output().count("HubInviteScreen.shown"), inviteScreens);
        pointer.click(shareButton);

        // Each step says whether it came about, so that the test stops at the first one that did not.
        const auto invite = [&](int from) {
            m_a->call("inviteToHub", { m_hall.id, m_alphaWorkspace });
            return m_a->waitForSignal("inviteHubIdConnected", from) >= 0;
        };
        const auto promptAtHall = [&](int n) {
            return QTest::qWaitFor([&] { return hall.output().count("HubIncomingInvite.shown") >= n; }, 15000)
                   && QTest::qWaitFor([&] { return promptShown(display.grab()); }, 5000);
        };
        // The other program leaves its own new workspace unsaved and asks to join.
        const auto acceptAtHall = [&](int n) {
            hallPointer.click(acceptButton);
            if (!QTest::qWaitFor([&] { return hall.output().count("HubWorkspaceSave.shown") >= n; }, 15000))
                return false;
            QTest::qWait(500);
            display.saveScreenshot(m_screenshots, QStringLiteral("second-save-prompt"));
            if (!boardCovered(display.grab()))
                return false;
            hallPointer.click(savePromptDelete);
            return true;
        };
        const auto joinsSent = [&] {
            return m_peers.hubServer().received().join(QLatin1Char('\n')).count(
                QRegularExpression(QStringLiteral("<join-workspace[^>]*%1").arg(m_alphaWorkspace)));
        };

        // Refused on the other program's prompt.
        int fromA = m_a->mark();
        QVERIFY(invite(fromA));
        QVERIFY2(promptAtHall(1), hall.output().right(3000).constData());
        QVERIFY(display.saveScreenshot(m_screenshots, QStringLiteral("second-invitation")));
        hallPointer.click(rejectButton);
        int end = m_a->waitForSignal("inviteRefused", fromA, 15000);
        QVERIFY2(end >= 0, hall.output().right(3000).constData());
        QCOMPARE(m_a->argsAt(end), QJsonArray({ m_hall.name, 0 }));
        QTRY_VERIFY_WITH_TIMEOUT(!promptShown(display.grab()), 5000);

        // Accepted while the program and the hub whose workspace it is hold it: full.
        int joins = joinsSent();
        fromA = m_a->mark();
        QVERIFY(invite(fromA));
        QVERIFY2(promptAtHall(2), hall.output().right(3000).constData());
        QVERIFY2(acceptAtHall(1), hall.output().right(3000).constData());
        end = m_a->waitForSignal("inviteAccepted", fromA, 15000);
        QVERIFY2(end >= 0, hall.output().right(3000).constData());
        QCOMPARE(m_a->argsAt(end), QJsonArray { m_hall.name });
        QTRY_VERIFY_WITH_TIMEOUT(joinsSent() > joins, 30000);
        // The full-window message in place of the board, until its OK: on the screen once it has
        // faded in, gone once it has faded out.
        QVERIFY2(hall.waitForOutput("HubWorkspaceFull.shown", 60000), hall.output().right(3000).constData());
        const auto dark = [&](const QPoint& point) { return darkAt(display.grab(), { point }, 50); };
        QTRY_VERIFY_WITH_TIMEOUT(dark(QPoint(960, 200)) && dark(QPoint(300, 900)), 10000);
        QTest::qWait(500);
        QVERIFY(display.saveScreenshot(m_screenshots, QStringLiteral("second-workspace-full")));
        const int hallBoards = hall.output().count(boardShown);
        hallPointer.click(fullMessageOk);
        QVERIFY2(hall.waitForOutput("HubWorkspaceFull.hidden", 30000), hall.output().right(3000).constData());
        QTRY_VERIFY_WITH_TIMEOUT(!dark(QPoint(960, 200)), 10000);
        // Its own workspace was closed for the join: no new one starts by itself (the person
        // starts one from the bottom bar).
        QTest::qWait(3000);
        QCOMPARE(hall.output().count(boardShown), hallBoards);
        QVERIFY(display.saveScreenshot(m_screenshots, QStringLiteral("second-after-full")));
    }

    // A saved session that another hub holds open: the program opens it from its list, the hub
    // server says it is ongoing, and the program asks that hub to let it join, on its join screen.
    // Once the hub accepts, the session opens and the join screen is gone from over the board.
    void ongoingSessionJoinedThroughTheJoinScreen()
    {
        SyntheticPointer pointer;
        SyntheticKeyboard keyboard;
        QVERIFY(pointer.isOpen() && keyboard.isOpen());
        const int fromC = m_c->mark();
        m_c->call("openWorkspace", { m_gammaSession });
        QVERIFY(m_c->waitForSignal("workspaceOpen", fromC) >= 0);

        // The saved sessions list from the bottom bar's menu; the session found by its name.
        pointer.click(bottomMenuButton);
        QTest::qWait(800);
        pointer.click(savedSessionsAction);
        QTest::qWait(1500);
        pointer.click(sessionsSearchField);
        QTest::qWait(300);
        QVERIFY(keyboard.type(QStringLiteral("Quarterly")));
        QTest::qWait(800);
        screenshot(QStringLiteral("forced-join-sessions"));
        const int saves = m_program->output().count("HubWorkspaceSave.shown");
        const int boards = m_program->output().count(boardShown);
        pointer.click(firstSessionCard);
        // Its own unsaved session, if it is in one, is left unsaved.
        if (QTest::qWaitFor([&] { return m_program->output().count("HubWorkspaceSave.shown") > saves; }, 3000)) {
            QTest::qWait(500);
            pointer.click(savePromptDelete);
        }

        // Ongoing at Gamma's: the join screen asks Gamma, which accepts.
        QVERIFY2(m_program->waitForOutput("HubJoinWorkspace.shown", 20000), qPrintable(keptOutput()));
        const int request = m_c->waitForSignal("joinRequest", fromC, 15000);
        QVERIFY2(request >= 0, qPrintable(keptOutput()));
        QCOMPARE(m_c->argsAt(request).at(0).toString(), m_room.id);
        QTest::qWait(500);
        screenshot(QStringLiteral("forced-join-waiting"));
        QVERIFY(!shareButtonShown(testScreen()));
        m_c->call("acceptJoin", { m_room.id, m_room.name, m_gammaSession });

        // The session's board (the one the program loads from it), and nothing over it.
        const QByteArray boardsOfSession = "/sec/hub/workspaces/" + m_gammaSession.toUtf8() + "/boards/";
        const auto sessionBoardShown = [&] {
            for (const RecordedRequest& request : requestsTo(m_peers.cloud(), "GET", boardsOfSession)) {
                const QByteArray board =
                    request.path.mid(request.path.indexOf(boardsOfSession) + boardsOfSession.size()).split('/').value(0);
                if (!board.isEmpty() && lastBoard(m_program->output()) == QString::fromUtf8(board))
                    return true;
            }
            return false;
        };
        QVERIFY2(QTest::qWaitFor(sessionBoardShown, 30000), qPrintable(keptOutput()));
        QVERIFY(m_program->output().count(boardShown) > boards);
        QVERIFY2(QTest::qWaitFor([] { return shareButtonShown(testScreen()); }, 5000),
                 "the join screen stays over the board of the joined session");
        QTest::qWait(1000);
        QVERIFY(shareButtonShown(testScreen()));
        screenshot(QStringLiteral("forced-join-board"));
    }
};

TESSARY_TEST_MAIN(TestProgramHubToHub, QGuiApplication)
#include "tst_program_hubtohub.moc"
