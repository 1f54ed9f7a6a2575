// Two programs share a board as two hubs do: the first, on the test's display, invites the
// second, on a display of its own, through its sharing panel and invite screen; the second
// accepts on its prompt and shows the first one's board. A stroke drawn on the first program then
// shows on the second one's screen, and the cloud stores it once.

#include "tests/common/PeerProcess.h"
#include "tests/common/ProgramRunner.h"
#include "tests/common/SocketIOStandIn.h"
#include "tests/common/SyntheticPointer.h"
#include "tests/ui/ProgramInvitation.h"
#include "tests/ui/ProgramScreens.h"
#include "tests/ui/ProgramTwoHubs.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>

#include <csignal>

namespace {

// The stroke: from, to, a point on it and a point of the board beside it.
const QPoint strokeFrom(700, 450), strokeTo(1100, 650);
const QPoint strokeMiddle(900, 550), strokeBeside(900, 490);

} // namespace

using namespace ProgramScreens;

class TestProgramTwoHubsStroke : public QObject, private TwoHubFixture
{
    Q_OBJECT

private:
    static QImage screenA() { return testScreen(); }

    int itemWrites() { return ProgramScreens::itemWrites(m_peers.cloud()).size(); }

    void screenshotA(const QString& name) { QVERIFY(saveTestScreen(m_screenshots, name)); }

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("The program needs a display");
        QString error;
        QVERIFY2(startPeers(QStringLiteral("program-twohubs"), &error), qPrintable(error));
        QVERIFY2(startPrograms(&error), qPrintable(error));
    }

    void cleanupTestCase() { endPrograms(); }

    // The second program comes into the first one's workspace through the invitation, then the
    // first one's stroke reaches the second one's screen within a few seconds, stored once.
    void strokeShownOnTheInvitedHub()
    {
        SyntheticPointer pointerA;
        QVERIFY(pointerA.isOpen());
        const QString boardA = lastBoard(m_a->output());
        QVERIFY(!boardA.isEmpty());
        QVERIFY(lastBoard(m_b->output()) != boardA);

        // A invites B through its sharing panel; B accepts and leaves its own workspace unsaved.
        const int boardsB = m_b->output().count(boardShown);
        const QString invitation = inviteThroughTheScreens(*m_a, *m_b, m_displayB, m_hubB);
        QVERIFY2(invitation.isEmpty(), qPrintable(invitation + ": " + outputs()));

        // B shows A's board, without the stroke yet.
        QTRY_VERIFY_WITH_TIMEOUT(m_b->output().count(boardShown) > boardsB, 30000);
        QCOMPARE(lastBoard(m_b->output()), boardA);
        QTest::qWait(1500);
        QVERIFY(m_displayB.saveScreenshot(m_screenshots, QStringLiteral("b-joined")));
        screenshotA(QStringLiteral("a-after-invitation"));
        QVERIFY(!inkAt(m_displayB.grab(), strokeMiddle, strokeBeside));
        QVERIFY(!inkAt(screenA(), strokeMiddle, strokeBeside));

        // A stroke on A shows on B within a few seconds (of the wall clock: a grab takes a while).
        m_peers.cloud().clearRequests();
        pointerA.drag(strokeFrom, strokeTo, 30);
        QElapsedTimer drawn;
        drawn.start();
        QVERIFY(PeerProcess::waitUntil([] { return inkAt(screenA(), strokeMiddle, strokeBeside); }, 5000));
        QVERIFY2(PeerProcess::waitUntil([this] { return inkAt(m_displayB.grab(), strokeMiddle, strokeBeside); }, 5000),
                 qPrintable(keptOutput(*m_b, QStringLiteral("b"))));
        qInfo("stroke on the second display %lld ms after the pointer's release", drawn.elapsed());
        QVERIFY(m_displayB.saveScreenshot(m_screenshots, QStringLiteral("b-stroke")));
        screenshotA(QStringLiteral("a-stroke"));

        // Stored once: neither the drawing hub twice nor the showing hub again.
        QTRY_COMPARE_WITH_TIMEOUT(itemWrites(), 1, 15000);
        QTest::qWait(2000);
        QCOMPARE(itemWrites(), 1);
    }
};

TESSARY_TEST_MAIN(TestProgramTwoHubsStroke, QGuiApplication)
#include "tst_program_twohubs_stroke.moc"
