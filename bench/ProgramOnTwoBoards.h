#pragma once

// The start the board benchmarks of the whole program share: the test peers through the tests'
// fixture, a new hub, and the program as a child of the benchmark, signed in and landed on a board
// of a new workspace; then the board panel's "Add board" and the dialog's Add make a second board,
// which opens. The first board can then be answered with the benchmark's items and switched to
// through the panel's previous button.

#include "bench/ProgramDriver.h"
#include "tests/common/ProgramFixture.h"
#include "tests/common/SyntheticPointer.h"

#include <QJsonArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class ProgramRunner;

class ProgramOnTwoBoards
{
public:
    explicit ProgramOnTwoBoards(const char* benchName);
    ~ProgramOnTwoBoards();

    // True once the program shows its second board; otherwise false, after it has printed what
    // failed with the end of the program's output and stopped the program.
    bool start(const QString& hubId, const QString& hubName);
    // The cloud stand-in answers the first board, from now on, with these items.
    void answerFirstBoard(const QJsonArray& items);
    // Prints what failed with the end of the program's output, stops the program; 1, the
    // benchmark's exit status.
    int fail(const char* what);

    ProgramDriver& program() { return m_program; }
    SyntheticPointer& pointer() { return m_pointer; }
    HubPeers& peers() { return m_fixture.peers(); }
    // "<workspace> <board>" of the board the program landed on.
    const QStringList& firstBoard() const { return m_firstBoard; }

private:
    const char* m_benchName;
    ProgramFixture m_fixture;
    QTemporaryDir m_world;
    std::unique_ptr<ProgramRunner> m_runner;
    ProgramDriver m_program;
    SyntheticPointer m_pointer;
    QStringList m_firstBoard;
};
