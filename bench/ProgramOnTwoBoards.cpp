/*
 * Starts the program against the test peers, waits until it shows a board, then clicks through the
 * add-board dialog with a synthetic pointer until a second board is shown. The run is a fixed
 * chain: peers, settings, child process, first board, clicks, second board, and the first step
 * that fails ends it. start() must have succeeded before answerFirstBoard(), which builds its
 * scripted answer from the workspace and board that start() recorded.
 */
#include "bench/ProgramOnTwoBoards.h"

#include "bench/BenchSupport.h"
#include "tests/common/ProgramRunner.h"
#include "tests/hub/HubPeers.h"
#include "tests/ui/ProgramScreens.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QProcessEnvironment>

#include <cstdio>

ProgramOnTwoBoards::ProgramOnTwoBoards(const char* benchName)
    : m_benchName(benchName)
{
}

// Defined here because the header only declares ProgramRunner, and the unique_ptr needs the
// complete type to delete it.
ProgramOnTwoBoards::~ProgramOnTwoBoards() = default;

int ProgramOnTwoBoards::fail(const char* what)
{
    std::fprintf(stderr, "%s: %s\n%s\n", m_benchName, what, m_program.output().right(3000).constData());
    m_program.stop();
    return 1;
}

bool ProgramOnTwoBoards::start(const QString& hubId, const QString& hubName)
{
    QString error;
    // No child is running yet, so this failure prints the fixture's own error instead of going
    // through fail().
    if (!m_fixture.start(&error)) {
        std::fprintf(stderr, "%s: the peers did not start: %s\n", m_benchName, qPrintable(error));
        return false;
    }
    // fail() returns 1, which would convert to true here, so the lambda turns each failure into
    // false.
    const auto failed = [this](const char* what) {
        fail(what);
        return false;
    };
    const TestHubAccount hub = m_fixture.peers().addHub(hubId, hubName);
    m_runner = std::make_unique<ProgramRunner>(m_world.path());
    // The settings are written before the child starts with this runner's environment.
    m_fixture.writeSettings(hub, *m_runner);
    if (!m_program.start(ProgramDriver::childEnvironment(*m_runner)))
        return failed("the program did not start");
    if (!m_program.waitForShown(1, 90000))
        return failed("no drawable board");
    // Taken before the second board is made, since afterwards the last board asked for would no
    // longer be the first one.
    m_firstBoard = ProgramDriver::lastBoardAsked(m_fixture.peers().cloud());
    if (m_firstBoard.size() != 2)
        return failed("the first board was not asked for");
    if (!m_pointer.isOpen())
        return failed("no display for the pointer");
    // The condition never holds, so this is a plain one-second wait that keeps events running
    // before the click.
    BenchSupport::runUntil([] { return false; }, 1000);
    m_pointer.click(ProgramScreens::addBoardButton);
    BenchSupport::runUntil([] { return false; }, 1500);
    m_pointer.click(ProgramScreens::addBoardDialogAdd);
    // The count runs from the program's start: the first board is one, the added board makes two.
    if (!m_program.waitForShown(2, 30000))
        return failed("the added board was not shown");
    return true;
}

void ProgramOnTwoBoards::answerFirstBoard(const QJsonArray& items)
{
    // Needs the two-element list that start() checked; at() on an empty list would assert.
    const QString& workspace = m_firstBoard.at(0);
    const QString& board = m_firstBoard.at(1);
    const QJsonObject record { { "uuid", board }, { "title", "Board 1" }, { "description", "" }, { "creationTs", 1 },
                               { "lastModificationTs", 1 }, { "pageOrder", 1 }, { "thumbnailInfo", QJsonValue() },
                               { "connectedHubs", QJsonArray() }, { "items", items },
                               { "undoRedoStatus", QJsonObject { { "undoEnabled", false }, { "redoEnabled", false } } } };
    m_fixture.peers().cloud().script(QJsonObject { { "method", "GET" },
                                                   { "pathPrefix", QStringLiteral("/sec/hub/workspaces/%1/boards/%2").arg(workspace, board) },
                                                   { "status", 200 },
                                                   { "times", -1 },
                                                   { "json", record } });
}
