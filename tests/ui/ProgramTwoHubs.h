#pragma once

// What the tests of two programs as two hubs stand on: the peers, the hubs "Studio" and "Lab",
// the first hub's program on the test's display and the second's on a display of its own, each in
// a world of its own under the test environment's root. The first hub's user has a Documents
// folder for the files its file chooser offers. A test class takes it as a second base beside
// QObject, starts it from its initTestCase and ends it from its cleanupTestCase; its screenshots
// and the programs' kept outputs go under the test's name.

#include "tests/common/ProgramFixture.h"
#include "tests/common/ProgramRunner.h"
#include "tests/common/TestEnvironment.h"
#include "tests/common/VirtualDisplay.h"
#include "tests/hub/HubPeers.h"
#include "tests/ui/ProgramScreens.h"
#include "whiteboard/shapes/MoxelTypes.h"

#include <QByteArray>
#include <QDir>
#include <QPoint>
#include <QString>
#include <QTest>

#include <memory>

namespace ProgramScreens {

class TwoHubFixture
{
protected:
    // The peers and the second display started, the two hubs added and the first hub's user's
    // Documents folder made; false with the reason in error. name: the test's screenshots folder,
    // and what its programs' kept outputs are called after (name-a and name-b).
    bool startPeers(const QString& name, QString* error)
    {
        m_name = name;
        if (!m_fixture.start(error))
            return false;
        if (!m_displayB.start()) {
            *error = m_displayB.errorText();
            return false;
        }
        m_screenshots = screenshotFolder(m_name);
        m_hubA = m_peers.addHub(QStringLiteral("330001"), QStringLiteral("Studio"));
        m_hubB = m_peers.addHub(QStringLiteral("330002"), QStringLiteral("Lab"));
        if (!QDir().mkpath(documentsA())) {
            *error = QStringLiteral("no Documents folder at ") + documentsA();
            return false;
        }
        return true;
    }

    // The home folder of each hub's program.
    static QString homeA() { return TestEnvironment::instance().root() + worldA() + QStringLiteral("/home"); }
    static QString homeB() { return TestEnvironment::instance().root() + worldB() + QStringLiteral("/home"); }
    static QString documentsA() { return homeA() + QStringLiteral("/Documents"); }

    // Both programs started, each until it shows its board, and a second more for their screens
    // to settle; false with what failed in error.
    bool startPrograms(QString* error)
    {
        m_a = m_fixture.startProgram(m_hubA, worldA());
        m_b = startProgramB();
        if (!m_a || !m_b) {
            *error = QStringLiteral("a program did not start");
            return false;
        }
        if (!m_a->waitForOutput(boardShown, 90000) || !m_b->waitForOutput(boardShown, 90000)) {
            *error = QStringLiteral("a program shows no board; outputs in ") + outputs();
            return false;
        }
        QTest::qWait(1000);
        return true;
    }

    // The second hub's program in its world, on the second display; null when it did not start.
    std::unique_ptr<ProgramRunner> startProgramB() { return m_fixture.startProgram(m_hubB, worldB(), m_displayB.name()); }

    // The program's output kept as <name>-<side>.log; the file's path.
    QString keptOutput(ProgramRunner& program, const QString& side) const
    {
        return ProgramFixture::keepOutput(program, m_name + QLatin1Char('-') + side);
    }

    // Both programs' outputs kept; their files' paths.
    QString outputs() const
    {
        return keptOutput(*m_a, QStringLiteral("a")) + QLatin1Char(' ') + keptOutput(*m_b, QStringLiteral("b"));
    }

    // Both programs' screens as a-name.png and b-name.png in the screenshots folder.
    bool screenshots(const QString& name) const
    {
        return saveTestScreen(m_screenshots, QStringLiteral("a-") + name)
            && m_displayB.saveScreenshot(m_screenshots, QStringLiteral("b-") + name);
    }

    // Waits until the first program marks line after the first from bytes of its output (its
    // size before the step that should mark it); false after 5 s without it.
    bool markedSince(int from, const QByteArray& line)
    {
        return PeerProcess::waitUntil([&] { return m_a->output().indexOf(line + '\n', from) >= 0; }, 5000);
    }

    // Clicks the first program's screen (pointer: on its display) at a point and waits until the
    // program marks line after the click.
    bool clickUntilMarked(SyntheticPointer& pointer, const QPoint& at, const QByteArray& line)
    {
        const int from = m_a->output().size();
        pointer.click(at);
        return markedSince(from, line);
    }

    // The canvas tool the first program marked last; -1 before any.
    int markedTool()
    {
        static const QByteArray marker = "HubWorkspaceScreen.tool ";
        const QByteArray output = m_a->output();
        const int at = output.lastIndexOf(marker);
        return at < 0 ? -1 : output.mid(at + marker.size(), output.indexOf('\n', at) - at - marker.size()).toInt();
    }

    // The first program's pie menu opened and, when given, a button's ring (ring: the button's
    // object name), each step once the program shows it; false with the step missed in why.
    bool openPieMenu(SyntheticPointer& pointer, QString* why, const QPoint& button = QPoint(), const QByteArray& ring = QByteArray())
    {
        if (!clickUntilMarked(pointer, pieMenu, "PieMenu.open true"))
            return missed(why, "the menu did not open");
        if (!button.isNull() && !clickUntilMarked(pointer, button, "PieMenu.subMenu " + ring + " true"))
            return missed(why, "the ring " + ring + " did not open");
        return true;
    }

    bool closePieMenu(SyntheticPointer& pointer, QString* why)
    {
        return clickUntilMarked(pointer, pieMenu, "PieMenu.open false") || missed(why, "the menu did not close");
    }

    // A tool of the first program's pie menu chosen: the menu opened, the tool's button, a tool of
    // the button's ring when given, and the menu closed again, each step once the program shows
    // it. tool: the canvas's tool it leaves chosen. False with the step missed in why.
    bool chooseTool(SyntheticPointer& pointer, const QPoint& button, MoxelTypes::ShapeType tool, QString* why,
                    const QPoint& ringTool = QPoint(), const QByteArray& ring = QByteArray())
    {
        const auto chosen = [&] { return PeerProcess::waitUntil([&] { return markedTool() == tool; }, 5000); };
        if (ringTool.isNull()) {
            if (!openPieMenu(pointer, why))
                return false;
            pointer.click(button);
        } else {
            if (!openPieMenu(pointer, why, button, ring))
                return false;
            pointer.click(ringTool);
        }
        if (!chosen())
            return missed(why, "the tool " + QByteArray::number(int(tool)) + " is not chosen; the last marked "
                                   + QByteArray::number(markedTool()));
        return closePieMenu(pointer, why);
    }

    // Both programs told to end, their outputs kept; nothing for one that never started.
    void endPrograms()
    {
        ProgramFixture::endProgram(m_a.get(), m_name + QStringLiteral("-a"));
        ProgramFixture::endProgram(m_b.get(), m_name + QStringLiteral("-b"));
    }

    ProgramFixture m_fixture;
    HubPeers& m_peers = m_fixture.peers();
    QString m_name;
    QString m_screenshots;
    TestHubAccount m_hubA, m_hubB;
    VirtualDisplay m_displayB;
    std::unique_ptr<ProgramRunner> m_a, m_b;

private:
    bool missed(QString* why, const QByteArray& step) const
    {
        *why = QString::fromUtf8(step) + QStringLiteral("; outputs in ") + outputs();
        return false;
    }

    static QString worldA() { return QStringLiteral("/hub-studio"); }
    static QString worldB() { return QStringLiteral("/hub-lab"); }
};

} // namespace ProgramScreens
