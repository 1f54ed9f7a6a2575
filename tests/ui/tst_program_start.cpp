#include "tests/common/ProgramFixture.h"
#include "tests/common/ProgramRunner.h"
#include "tests/common/SocketIOStandIn.h"
#include "tests/common/SyntheticPointer.h"
#include "tests/common/TestEnvironment.h"
#include "tests/hub/HubPeers.h"
#include "tests/ui/ProgramScreens.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QRegularExpressionMatch>
#include <QRegularExpressionMatchIterator>
#include <QTest>

#include <csignal>

using namespace ProgramScreens;

// The program starts its interface cleanly while the screens and native objects not yet in this
// repository are missing: no QML error, warning or script exception in its output. Signed in to
// the local peers and drawing on its board, it writes its screens' test markers only when the
// tests switch them on, and no debug line of its screens either way.
class TestProgramStart : public QObject
{
    Q_OBJECT

private:
    ProgramFixture m_fixture;
    HubPeers& m_peers = m_fixture.peers();
    bool m_peersStarted = false;

private slots:
    void rootWindowLoadsWithoutErrors()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("The program needs a display");
        ProgramRunner program(TestEnvironment::instance().root() + QStringLiteral("/world"));
        QVERIFY(program.start());
        QVERIFY2(program.waitUntilRunning(), program.output().constData());
        QVERIFY2(program.waitForOutput("ApplicationWindow visibility changed to"), program.output().constData());
        QVERIFY(program.isRunning());
        program.sendSignal(SIGTERM);
        QVERIFY(program.waitForFinished(10000));
        const QString output = QString::fromUtf8(program.output());
        const QRegularExpression qmlProblem(QStringLiteral("(qrc:/[^\\s]*\\.(qml|js):\\d+)|ReferenceError|TypeError|"
                                                           "is not defined|Cannot read property|QQmlComponent"));
        const QRegularExpressionMatch match = qmlProblem.match(output);
        QVERIFY2(!match.hasMatch(), qPrintable(output.mid(qMax(0, match.capturedStart() - 200), 600)));
    }

    void outputOfASignedInProgram_data()
    {
        QTest::addColumn<bool>("markers");
        QTest::newRow("markers not switched on") << false;
        QTest::newRow("markers switched on") << true;
    }

    void outputOfASignedInProgram()
    {
        QFETCH(bool, markers);
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("The program needs a display");
        if (!m_peersStarted) {
            QString error;
            QVERIFY2(m_fixture.start(&error), qPrintable(error));
            m_peersStarted = true;
        }
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        const TestHubAccount hub = m_peers.addHub(markers ? QStringLiteral("210002") : QStringLiteral("210001"), tag);
        ProgramRunner program(TestEnvironment::instance().root()
                              + (markers ? QStringLiteral("/signed-in-marked") : QStringLiteral("/signed-in")));
        m_fixture.writeSettings(hub, program);
        if (!markers)
            program.removeEnvironmentValue(QStringLiteral("TESSARY_TEST_MARKERS"));
        m_peers.cloud().clearRequests();
        QVERIFY(program.start());

        // The board is drawable once a stroke on it is stored; before that a drag changes nothing.
        SyntheticPointer pointer;
        QVERIFY(pointer.isOpen());
        QTRY_VERIFY2_WITH_TIMEOUT(!requestsTo(m_peers.cloud(), "GET", "/boards/").isEmpty(),
                                  program.output().right(3000).constData(), 60000);
        const bool stored = QTest::qWaitFor(
            [&] {
                if (!itemWrites(m_peers.cloud()).isEmpty())
                    return true;
                pointer.drag(QPoint(700, 450), QPoint(1100, 650), 30);
                return QTest::qWaitFor([&] { return !itemWrites(m_peers.cloud()).isEmpty(); }, 2000);
            },
            60000);
        QVERIFY2(stored, program.output().right(3000).constData());
        program.sendSignal(SIGTERM);
        QVERIFY(program.waitForFinished(10000));
        // Told to end on its board, the program ends as its window's closing ends it.
        QVERIFY2(program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0,
                 program.output().right(3000).constData());

        const QString output = QString::fromUtf8(program.output());
        // What the sign-in did is a log line of its own.
        QVERIFY2(output.contains(QStringLiteral("\nMain: signed in; a new workspace is started\n")), qPrintable(output));
        // No debug line of the screens, with or without the markers.
        const QRegularExpression debugLine(QStringLiteral("^(Main\\.on|HubWorkspaceScreen\\.onCompleted)"),
                                           QRegularExpression::MultilineOption);
        QVERIFY2(!debugLine.match(output).hasMatch(), qPrintable(debugLine.match(output).captured(0)));
        const QRegularExpression marker(QStringLiteral("^(HubWorkspaceScreen|HubInviteScreen|HubWorkspaceSave|HubIncomingInvite|"
                                                       "HubConfirmationRequestJoin|HubHomeScreenComponent|HubLogin)\\..*$"),
                                        QRegularExpression::MultilineOption);
        QStringList marks;
        for (QRegularExpressionMatchIterator it = marker.globalMatch(output); it.hasNext();)
            marks.append(it.next().captured(0));
        if (!markers) {
            QVERIFY2(marks.isEmpty(), qPrintable(marks.join(QLatin1Char('\n'))));
            QVERIFY2(!output.contains(QStringLiteral("HubWorkspaceScreen.")), qPrintable(output));
            return;
        }
        // The new workspace's board, empty, reported once on a line of its own, the board list it
        // shows beside it ("Board 1 of 1"), and the workspace's name.
        const QStringList boards = marks.filter(QRegularExpression(QStringLiteral("^HubWorkspaceScreen\\.boardShown ")));
        QCOMPARE(boards.size(), 1);
        const QRegularExpression shown(
            QStringLiteral("^HubWorkspaceScreen\\.boardShown \\{?[0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12}\\}? 0$"));
        QVERIFY2(shown.match(boards.constFirst()).hasMatch(), qPrintable(boards.constFirst()));
        const QStringList lists = marks.filter(QRegularExpression(QStringLiteral("^HubWorkspaceScreen\\.boardList ")));
        // And the name of the workspace it opened, the new one's.
        const QStringList names = marks.filter(QRegularExpression(QStringLiteral("^HubWorkspaceScreen\\.workspaceName ")));
        QCOMPARE(names, QStringList(QStringLiteral("HubWorkspaceScreen.workspaceName Untitled workspace")));
        // The hubs named beside the board: none, alone in a new workspace.
        const QStringList others = marks.filter(QRegularExpression(QStringLiteral("^HubWorkspaceScreen\\.otherHubs ")));
        for (const QString& other : others)
            QCOMPARE(other, QStringLiteral("HubWorkspaceScreen.otherHubs []"));
        QVERIFY2(lists.size() + boards.size() + names.size() + others.size() == marks.size(), qPrintable(marks.join(QLatin1Char('\n'))));
        QVERIFY2(!lists.isEmpty() && lists.constLast().startsWith(QStringLiteral("HubWorkspaceScreen.boardList \"Board 1 of 1\" [")),
                 qPrintable(marks.join(QLatin1Char('\n'))));
        QCOMPARE(shownBoards(program.output()).size(), 1);
    }
};

TESSARY_TEST_MAIN(TestProgramStart, QCoreApplication)
#include "tst_program_start.moc"
