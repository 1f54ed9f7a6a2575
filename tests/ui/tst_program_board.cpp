#include "tests/common/PeerProcess.h"
#include "tests/common/ProgramFixture.h"
#include "tests/common/ProgramRunner.h"
#include "tests/common/RefusingPort.h"
#include "tests/common/SocketIOStandIn.h"
#include "tests/common/SyntheticPointer.h"
#include "tests/common/TestEnvironment.h"
#include "tests/hub/HubPeers.h"
#include "tests/ui/ProgramScreens.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QJsonObject>
#include <QPixmap>
#include <QRect>
#include <QRegularExpression>
#include <QRegularExpressionMatch>
#include <QScreen>
#include <QTest>

#include <csignal>

namespace {

// The error screen's retry button on a 1920 x 1080 screen.
const QPoint retryButton(960, 560);
// The bottom bar's settings button, and the settings screen's back button.
const QPoint settingsButton(1768, 1056);
const QPoint settingsBackButton(168, 948);
// The board's message box (750 x 350, a third down the screen): the band of its title at the
// top, the band of its text below, and its OK at the bottom right.
const QRect messageTitleBand(600, 226, 720, 30);
const QRect messageTextBand(600, 262, 720, 180);
const QPoint messageOkButton(1218, 487);

// The number of dark pixels in the area: the text drawn there on a white box or board.
int darkPixels(const QImage& image, const QRect& area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            count += colour.red() + colour.green() + colour.blue() < 3 * 100;
        }
    return count;
}

} // namespace

using namespace ProgramScreens;

// The program against the project's own peers, as a person uses it: it signs in, lands on a board
// of a new "Untitled workspace", and a stroke drawn there is stored once.
class TestProgramBoard : public QObject
{
    Q_OBJECT

private:
    ProgramFixture m_fixture;
    HubPeers& m_peers = m_fixture.peers();
    QString m_screenshots;

    QString settingsFor(const TestHubAccount& hub, ProgramRunner& program, const QVariantMap& extra = QVariantMap())
    {
        return m_fixture.writeSettings(hub, program, extra);
    }

    static QString lastShown(ProgramRunner& program)
    {
        const QVector<ShownBoard> boards = shownBoards(program.output());
        return boards.isEmpty() ? QString() : boards.constLast().uuid + QLatin1Char(' ') + QString::number(boards.constLast().shapes);
    }

    static QImage screen() { return testScreen(); }

    // A dialog's grey layer over the board, at a point the board leaves white.
    static bool greyLayerOverTheBoard(const QImage& image)
    {
        const QColor colour = image.pixelColor(300, 300);
        return qAbs(colour.red() - 163) <= 8 && qAbs(colour.green() - 163) <= 8 && qAbs(colour.blue() - 169) <= 8;
    }

    void screenshot(const QString& name) { QVERIFY(saveTestScreen(m_screenshots, name)); }

    // Waits until the band of the board's message box shows no text (true), or still does after
    // 30 s (false, its dark pixels logged).
    static bool messageBandClears(const QRect& band)
    {
        int dark = -1;
        QElapsedTimer waited;
        waited.start();
        if (PeerProcess::waitUntil([&] { return (dark = darkPixels(screen(), band)) == 0; }, 30000)) {
            qInfo("the message band was clear after %lld ms", waited.elapsed());
            return true;
        }
        qWarning("%d dark pixels in the message band", dark);
        return false;
    }

    int loginRequests()
    {
        int count = 0;
        for (const RecordedRequest& request : m_peers.cloud().requests())
            count += request.method == "POST" && request.path.endsWith("/login");
        return count;
    }

    QVector<RecordedRequest> itemWrites() { return ProgramScreens::itemWrites(m_peers.cloud()); }

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("The program needs a display");
        QString error;
        QVERIFY2(m_fixture.start(&error), qPrintable(error));
        m_screenshots = screenshotFolder(QStringLiteral("program"));
    }

    void coldStartReachesADrawableBoard()
    {
        const TestHubAccount hub = m_peers.addHub(QStringLiteral("200001"), QStringLiteral("Room <b>One</b>"));
        ProgramRunner program(TestEnvironment::instance().root() + QStringLiteral("/hub-one"));
        settingsFor(hub, program);
        QElapsedTimer started;
        started.start();
        QVERIFY(program.start());
        QVERIFY(program.waitForOutput("Root screen loaded", 30000));
        QTest::qWait(300);
        screenshot(QStringLiteral("splash"));
        QVERIFY2(program.waitForOutput(boardShown, 60000), program.output().right(4000).constData());
        qInfo("start to drawable board: %lld ms", started.elapsed());

        // A new workspace of its own, named as a new one is.
        bool created = false;
        for (const RecordedRequest& request : m_peers.cloud().requests())
            created |= request.method == "POST" && request.body.contains("Untitled workspace");
        QVERIFY(created);
        QTest::qWait(500);
        screenshot(QStringLiteral("board-empty"));

        // A stroke with the pen, the tool a new board starts with, is stored once.
        m_peers.cloud().clearRequests();
        SyntheticPointer pointer;
        QVERIFY(pointer.isOpen());
        pointer.drag(QPoint(700, 450), QPoint(1100, 650), 30);
        QTRY_COMPARE_WITH_TIMEOUT(itemWrites().size(), 1, 15000);
        QTest::qWait(2000);
        QCOMPARE(itemWrites().size(), 1);
        QVERIFY2(itemWrites().first().body.contains("points") || itemWrites().first().body.contains("Points"),
                 itemWrites().first().body.left(400).constData());
        screenshot(QStringLiteral("board-stroke"));

        // The bottom bar's settings button opens the settings screen; its Back closes it.
        pointer.moveTo(settingsButton.x(), settingsButton.y());
        pointer.press(true);
        pointer.press(false);
        QTest::qWait(2000);
        screenshot(QStringLiteral("settings"));
        pointer.moveTo(settingsBackButton.x(), settingsBackButton.y());
        pointer.press(true);
        pointer.press(false);
        QTest::qWait(1000);

        program.sendSignal(SIGTERM);
        QVERIFY(program.waitForFinished(10000));
        const QString output = QString::fromUtf8(program.output());
        const QRegularExpression qmlProblem(QStringLiteral("(qrc:/[^\\s]*\\.(qml|js):\\d+)|ReferenceError|TypeError|"
                                                           "is not defined|Cannot read property"));
        const QRegularExpressionMatch match = qmlProblem.match(output);
        QVERIFY2(!match.hasMatch(), qPrintable(output.mid(qMax(0, match.capturedStart() - 300), 800)));
    }

    // An XMPP server that refuses every connection: the sign-in is tried again after growing
    // pauses (5 s, 15 s, then 30 s each time), not at once and again.
    void refusedXmppConnectionIsTriedAgainAtAPace()
    {
        const TestHubAccount hub = m_peers.addHub(QStringLiteral("200005"), QStringLiteral("Room Five"));
        ProgramRunner program(TestEnvironment::instance().root() + QStringLiteral("/hub-five"));
        const ProgramFixture::OutputKeeper keeper(program, QStringLiteral("program-board-xmpp-refused"));
        const RefusingPort closed;
        QVERIFY(closed.port() != 0);
        const quint16 refusing = closed.port();
        settingsFor(hub, program, { { QStringLiteral("xmpp/port"), refusing } });
        m_peers.cloud().clearScript();
        m_peers.cloud().clearRequests();
        QVERIFY(program.start());
        QTRY_VERIFY_WITH_TIMEOUT(loginRequests() >= 1, 30000);
        QElapsedTimer watched;
        watched.start();
        QStringList seen { QStringLiteral("0") };
        int logins = 1;
        qint64 last = 0, shortestPause = 25000;
        while (watched.elapsed() < 25000) {
            QTest::qWait(100);
            for (const int now = loginRequests(); logins < now; ++logins) {
                const qint64 at = watched.elapsed();
                seen.append(QString::number(at));
                shortestPause = qMin(shortestPause, at - last);
                last = at;
            }
        }
        qInfo("sign-ins in the first %lld ms with the XMPP port refusing, at ms: %s", watched.elapsed(),
              qPrintable(seen.join(QLatin1Char(' '))));
        // At 0 s, after 5 s and after 5 + 15 s, each a moment later for the sign-in itself (the storm
        // was 125). The times are when this test saw them, up to a poll late under load.
        QStringList story;
        for (const QString& line : QString::fromUtf8(program.output()).split(QLatin1Char('\n')))
            if (line.contains(QStringLiteral("XMPP"), Qt::CaseInsensitive) || line.contains(QStringLiteral("login"), Qt::CaseInsensitive)
                || line.contains(QStringLiteral("Signing in")) || line.contains(QStringLiteral("Main"), Qt::CaseSensitive)
                || line.contains(QStringLiteral("Network")))
                story.append(line.left(300));
        QVERIFY2(logins >= 2 && logins <= 3 && shortestPause >= 2500, qPrintable(story.join(QLatin1Char('\n')).right(8000)));
        program.sendSignal(SIGTERM);
        QVERIFY(program.waitForFinished(10000));
    }

    // A service that refuses the sign-in gives the connection-error screen; its retry does
    // nothing while the hub is offline and signs in again once it is online.
    void connectionErrorScreenRetriesOnlyWhenOnline()
    {
        const TestHubAccount hub = m_peers.addHub(QStringLiteral("200002"), QStringLiteral("Room Two"));
        ProgramRunner program(TestEnvironment::instance().root() + QStringLiteral("/hub-two"));
        const ProgramFixture::OutputKeeper keeper(program, QStringLiteral("program-board-connection-error"));
        settingsFor(hub, program, { { QStringLiteral("net/checkConnectionPeriod"), 300 } });
        m_peers.cloud().clearScript();
        m_peers.cloud().script(QJsonObject { { "method", "POST" }, { "path", "/login" }, { "status", 503 }, { "times", -1 } });
        m_peers.cloud().clearRequests();
        QVERIFY(program.start());
        QTRY_VERIFY_WITH_TIMEOUT(loginRequests() >= 1, 30000);
        QTest::qWait(2000);
        screenshot(QStringLiteral("connection-error"));

        SyntheticPointer pointer;
        QVERIFY(pointer.isOpen());
        const QByteArray online("NetworkControl::internetChanged true");
        const QByteArray offline("NetworkControl::internetChanged false");
        m_peers.cloud().script(CloudStandIn::webRule(QJsonObject { { "path", "/check" }, { "status", 503 }, { "times", -1 } }));
        QVERIFY2(program.waitForOutput(offline, 15000), program.output().right(2000).constData());
        const int before = loginRequests();
        pointer.moveTo(retryButton.x(), retryButton.y());
        pointer.press(true);
        pointer.press(false);
        QTest::qWait(2000);
        QCOMPARE(loginRequests(), before);

        const int onlineReports = program.output().count(online);
        m_peers.cloud().clearScript();
        QTRY_VERIFY_WITH_TIMEOUT(program.output().count(online) > onlineReports, 15000);
        pointer.press(true);
        pointer.press(false);
        QVERIFY2(program.waitForOutput(boardShown, 60000), program.output().right(4000).constData());
        QCOMPARE(loginRequests(), before + 1);
        program.sendSignal(SIGTERM);
        QVERIFY(program.waitForFinished(10000));
    }

    // A newer release on the release service: the update alert comes up after the sign-in.
    void updateAlertFromTheReleaseService()
    {
        const TestHubAccount hub = m_peers.addHub(QStringLiteral("200005"), QStringLiteral("Room Five"));
        ProgramRunner program(TestEnvironment::instance().root() + QStringLiteral("/hub-five"));
        settingsFor(hub, program, { { QStringLiteral("rest/clientTokenKey"), QStringLiteral("00112233445566778899aabbccddeeff") } });
        m_peers.cloud().publishRelease(QJsonObject { { "appVersionTag", "v99.0.0.1" }, { "releaseNotes", "Faster boards" },
                                                     { "installerSize", 1000 } });
        QVERIFY(program.start());
        QVERIFY2(program.waitForOutput("HubHomeScreenComponent.updateAvailable v99.0.0.1", 60000),
                 program.output().right(3000).constData());
        QTest::qWait(2000);
        screenshot(QStringLiteral("update-alert"));
        m_peers.cloud().publishRelease(QJsonObject());
        program.sendSignal(SIGTERM);
        QVERIFY(program.waitForFinished(10000));
    }

    // Two boards, a stroke on each: the board panel's previous and next switch between them, and
    // each shows its own stroke and not the other's.
    void boardSwitchThroughTheBoardPanel()
    {
        const TestHubAccount hub = m_peers.addHub(QStringLiteral("200006"), QStringLiteral("Room Six"));
        ProgramRunner program(TestEnvironment::instance().root() + QStringLiteral("/hub-six"));
        settingsFor(hub, program);
        QVERIFY(program.start());
        // The program's output stays in the build tree, for a failure's reader.
        const ProgramFixture::OutputKeeper keeper(program, QStringLiteral("program-board-switch"));
        const QString outputFile = keeper.file();
        QVERIFY2(program.waitForOutput(boardShown, 60000), qPrintable(outputFile));
        QTest::qWait(500);
        const QString first = shownBoards(program.output()).constLast().uuid;
        SyntheticPointer pointer;
        QVERIFY(pointer.isOpen());

        // The first board's stroke: a diagonal; the second's: a level line above it.
        const QPoint firstMiddle(900, 550), firstBeside(900, 490);
        const QPoint secondMiddle(900, 300), secondBeside(900, 360);
        m_peers.cloud().clearRequests();
        pointer.drag(QPoint(700, 450), QPoint(1100, 650), 30);
        QTRY_COMPARE_WITH_TIMEOUT(itemWrites().size(), 1, 15000);

        // A new board through the panel's add button and the dialog's proposed name.
        const int shown = shownBoards(program.output()).size();
        pointer.click(addBoardButton);
        QTest::qWait(1500);
        screenshot(QStringLiteral("board-add-dialog"));
        pointer.click(addBoardDialogAdd);
        const auto boardsMade = [this] {
            int count = 0;
            for (const RecordedRequest& request : m_peers.cloud().requests())
                count += request.method == "POST" && request.path.endsWith("/boards");
            return count;
        };
        QTRY_COMPARE_WITH_TIMEOUT(boardsMade(), 1, 15000);
        // The new board is opened by itself, empty.
        QTRY_VERIFY_WITH_TIMEOUT(shownBoards(program.output()).size() > shown, 30000);
        const ShownBoard current = shownBoards(program.output()).constLast();
        const QString second = current.uuid;
        QVERIFY(second != first);
        QCOMPARE(current.shapes, 0);
        QCOMPARE(shownBoards(program.output()).size(), shown + 1);
        // The dialog's grey layer gone from over the board (a busy machine fades it out slowly:
        // a stroke drawn meanwhile goes to the layer), the first board's stroke not on it.
        QVERIFY2(PeerProcess::waitUntil([] { return !greyLayerOverTheBoard(screen()); }, 15000), "the add-board dialog stays");
        QTest::qWait(500);
        QVERIFY(!inkAt(screen(), firstMiddle, firstBeside));

        pointer.drag(QPoint(600, 300), QPoint(1200, 300), 30);
        const bool written = QTest::qWaitFor([this] { return itemWrites().size() == 2; }, 15000);
        screenshot(QStringLiteral("board-second-stroke"));
        QVERIFY2(written, qPrintable(QStringLiteral("%1 strokes stored; output in %2").arg(itemWrites().size()).arg(outputFile)));
        QVERIFY(PeerProcess::waitUntil([&] { return inkAt(screen(), secondMiddle, secondBeside); }, 10000));

        // Back to the first board: its stroke, not the second's.
        for (const auto& step : { qMakePair(previousBoardButton, first), qMakePair(nextBoardButton, second),
                                  qMakePair(previousBoardButton, first) }) {
            pointer.click(step.first);
            QTRY_COMPARE_WITH_TIMEOUT(lastShown(program), step.second + QStringLiteral(" 1"), 30000);
            const bool onFirst = step.second == first;
            // Drawn once the board is shown: its own stroke on the screen, then the other's gone.
            PeerProcess::waitUntil(
                [&] {
                    const QImage image = screen();
                    return inkAt(image, firstMiddle, firstBeside) == onFirst && inkAt(image, secondMiddle, secondBeside) == !onFirst;
                },
                10000);
            QTest::qWait(300);
            const QImage image = screen();
            screenshot(onFirst ? QStringLiteral("board-switched-first") : QStringLiteral("board-switched-second"));
            QVERIFY2(inkAt(image, firstMiddle, firstBeside) == onFirst, qPrintable(step.second));
            QVERIFY2(inkAt(image, secondMiddle, secondBeside) == !onFirst, qPrintable(step.second));
        }
        QCOMPARE(itemWrites().size(), 2);
        program.sendSignal(SIGTERM);
        QVERIFY(program.waitForFinished(10000));
    }

    // A board the service cannot give: the message says in its title that there was an issue
    // loading the board, and the code below it; its OK leaves that workspace and shows a new one.
    void boardThatCannotBeReadSaysSo()
    {
        const TestHubAccount hub = m_peers.addHub(QStringLiteral("200007"), QStringLiteral("Room Seven"));
        ProgramRunner program(TestEnvironment::instance().root() + QStringLiteral("/hub-seven"));
        settingsFor(hub, program);
        m_peers.cloud().clearRequests();
        QVERIFY(program.start());
        const ProgramFixture::OutputKeeper keeper(program, QStringLiteral("program-board-load-error"));
        const QString outputFile = keeper.file();
        QVERIFY2(program.waitForOutput(boardShown, 60000), qPrintable(outputFile));
        const QString first = lastBoard(program.output());
        // The first board's address, as the program asked for it (relative to the API's base).
        QByteArray firstPath;
        for (const RecordedRequest& request : requestsTo(m_peers.cloud(), "GET", "/boards/" + first.toUtf8()))
            if (request.path.endsWith("/boards/" + first.toUtf8()))
                firstPath = request.path.mid(request.path.indexOf("/sec/hub/"));
        QVERIFY(!firstPath.isEmpty());
        QTest::qWait(500);

        // A second board, then back to the first, which the service now fails to give once.
        SyntheticPointer pointer;
        QVERIFY(pointer.isOpen());
        const int shown = shownBoards(program.output()).size();
        pointer.click(addBoardButton);
        QTest::qWait(1500);
        pointer.click(addBoardDialogAdd);
        QTRY_VERIFY_WITH_TIMEOUT(shownBoards(program.output()).size() > shown, 30000);
        // No message on the new board: the add dialog, closing as the board shows, leaves the band
        // when its last frame is drawn, which a loaded machine draws late.
        QVERIFY2(messageBandClears(messageTextBand), "a message shows over the board added");
        m_peers.cloud().script(
            QJsonObject { { "method", "GET" }, { "path", QString::fromUtf8(firstPath) }, { "status", 500 }, { "times", 1 } });
        pointer.click(previousBoardButton);
        QVERIFY2(PeerProcess::waitUntil([this] { return darkPixels(screen(), messageTextBand) > 100; }, 30000),
                 "no message on the board that could not be read");
        QTest::qWait(500);
        const QImage image = screen();
        screenshot(QStringLiteral("board-load-error"));
        QVERIFY2(darkPixels(image, messageTitleBand) > 100, "the message has no title");
        QVERIFY2(program.output().contains("HubWorkspaceScreen.boardLoadError \"There's been an issue while loading the board.\" "
                                           "\"Problem when retrieving board. Error 0x0001f4\""),
                 program.output().right(3000).constData());

        // Its OK: a new workspace of its own, once the unsaved one is left (unsaved).
        const int boards = shownBoards(program.output()).size();
        const auto workspacesMade = [this] {
            int count = 0;
            for (const RecordedRequest& request : requestsTo(m_peers.cloud(), "POST", "/sec/hub/workspaces"))
                count += request.path.endsWith("/sec/hub/workspaces");
            return count;
        };
        const int created = workspacesMade();
        pointer.click(messageOkButton);
        QTRY_VERIFY_WITH_TIMEOUT(workspacesMade() > created, 15000);
        QVERIFY2(PeerProcess::waitUntil([&] { return shownBoards(program.output()).size() > boards; }, 60000),
                 qPrintable(outputFile));
        // The message goes with its OK: the band clears once its closing is drawn.
        QVERIFY2(messageBandClears(messageTitleBand), "the message still shows over the new workspace's board");
        screenshot(QStringLiteral("board-load-error-new-workspace"));
        // That one new workspace, and no other.
        QCOMPARE(workspacesMade(), created + 1);
        program.sendSignal(SIGTERM);
        QVERIFY(program.waitForFinished(10000));
    }

    // A stroke the service cannot store, its board deleted meanwhile: the board's message box says
    // what could not be stored and why, and goes by itself, leaving the board free.
    void strokeThatCannotBeStoredSaysSo()
    {
        const TestHubAccount hub = m_peers.addHub(QStringLiteral("200008"), QStringLiteral("Room Eight"));
        ProgramRunner program(TestEnvironment::instance().root() + QStringLiteral("/hub-eight"));
        settingsFor(hub, program);
        QVERIFY(program.start());
        const ProgramFixture::OutputKeeper keeper(program, QStringLiteral("program-stroke-not-stored"));
        QVERIFY2(program.waitForOutput(boardShown, 60000), qPrintable(keeper.file()));
        const QString board = lastBoard(program.output());
        QVERIFY2(messageBandClears(messageTextBand), "a message shows over the new board");
        m_peers.cloud().script(QJsonObject { { "method", "POST" }, { "pathPrefix", "/sec/hub/workspaces/" },
                                             { "pathSuffix", "/boards/" + board + "/items" }, { "status", 404 }, { "times", -1 },
                                             { "json", QJsonObject { { "error", "no such board" } } } });
        SyntheticPointer pointer;
        QVERIFY(pointer.isOpen());
        pointer.drag(QPoint(700, 450), QPoint(1100, 650), 30);
        QVERIFY2(program.waitForOutput("HubWorkspaceScreen.notStored", 30000), qPrintable(keeper.file()));
        QVERIFY2(program.output().contains("HubWorkspaceScreen.notStored \"The new pen stroke could not be stored: its board was deleted.\""),
                 program.output().right(3000).constData());
        QVERIFY2(PeerProcess::waitUntil([this] { return darkPixels(screen(), messageTextBand) > 100; }, 10000),
                 "no message on the board");
        screenshot(QStringLiteral("stroke-not-stored"));
        QVERIFY2(messageBandClears(messageTextBand), "the message stays over the board");
        m_peers.cloud().clearScript();
        program.sendSignal(SIGTERM);
        QVERIFY(program.waitForFinished(10000));
    }

    // A stroke refused once waits for its retry when the program is ended: the retry goes at
    // once, the end waits for it, and the service holds the stroke after the program is gone.
    void endStoresTheRetryWaiting()
    {
        const TestHubAccount hub = m_peers.addHub(QStringLiteral("200009"), QStringLiteral("Room Nine"));
        ProgramRunner program(TestEnvironment::instance().root() + QStringLiteral("/hub-nine"));
        settingsFor(hub, program);
        QVERIFY(program.start());
        const ProgramFixture::OutputKeeper keeper(program, QStringLiteral("program-end-with-a-retry"));
        QVERIFY2(program.waitForOutput(boardShown, 60000), qPrintable(keeper.file()));
        const QString board = lastBoard(program.output());
        m_peers.cloud().script(QJsonObject { { "method", "POST" }, { "pathPrefix", "/sec/hub/workspaces/" },
                                             { "pathSuffix", "/boards/" + board + "/items" }, { "status", 500 }, { "times", 1 },
                                             { "json", QJsonObject() } });
        const auto strokesStored = [this, &board] {
            int strokes = 0;
            for (const QJsonValue& value : m_peers.cloud().control("GET", "/state").toObject().value("boards").toArray())
                if (value["uuid"].toString() == board)
                    for (const QJsonValue& item : value["items"].toArray())
                        strokes += item["content"].toString().contains("points");
            return strokes;
        };
        SyntheticPointer pointer;
        QVERIFY(pointer.isOpen());
        pointer.drag(QPoint(700, 450), QPoint(1100, 650), 30);
        QVERIFY2(program.waitForOutput("not stored; trying again in", 30000), qPrintable(keeper.file()));
        QCOMPARE(strokesStored(), 0);
        program.sendSignal(SIGTERM);
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(strokesStored(), 1);
        QVERIFY2(!program.output().contains("Not stored, given up"), program.output().right(3000).constData());
    }

    // The XMPP server gone while a board is open: the board closes under the lost-connection
    // message, and no new workspace is made meanwhile. (Last: it ends the XMPP server.)
    void lostConnectionOnTheBoard()
    {
        const TestHubAccount hub = m_peers.addHub(QStringLiteral("200004"), QStringLiteral("Room Four"));
        ProgramRunner program(TestEnvironment::instance().root() + QStringLiteral("/hub-four"));
        settingsFor(hub, program);
        QVERIFY(program.start());
        QVERIFY2(program.waitForOutput(boardShown, 60000), program.output().right(4000).constData());
        QCOMPARE(program.output().count("createCanvas"), 1);
        QVERIFY(m_peers.xmpp().kill());
        QVERIFY2(program.waitForOutput("PlovantPersintenceAPI::closeCanvas", 30000), program.output().right(3000).constData());
        QTest::qWait(3000);
        screenshot(QStringLiteral("connection-lost"));
        QCOMPARE(program.output().count("createCanvas"), 1);
        program.sendSignal(SIGTERM);
        QVERIFY(program.waitForFinished(10000));
    }
};

TESSARY_TEST_MAIN(TestProgramBoard, QGuiApplication)
#include "tst_program_board.moc"
