/*
 * Runs the program's own start-up in the child process and, beside it, answers the driver's
 * commands with lines on the standard output. The meter installs itself while the application
 * object is being made, and only when the child switch is set. The first expose restarts the stall
 * count; from then on a socket notifier gathers input, cuts it into lines and hands each to
 * Commands. All of this shares the GUI thread's event loop with the program, so a command waits
 * while that thread is busy. An ink measurement is a sequence: "ink", the wait for INK_READY, the
 * stroke, then "ink-end".
 */
#include "bench/ProgramUnderBench.h"

#include "bench/InkPath.h"
#include "bench/InkProbe.h"
#include "bench/ProgramChild.h"

#include <QColor>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <unistd.h>

namespace ProgramUnderBench {

const char* const childMode = "TESSARY_BENCH_PROGRAM_CHILD";

bool isChild()
{
    // A variable that is set but empty counts as not set.
    return !qEnvironmentVariableIsEmpty(childMode);
}

namespace {

// Reports the first expose of a window once.
class ExposeWatch : public QObject
{
public:
    explicit ExposeWatch(std::function<void()> onFirst) : m_onFirst(std::move(onFirst)) {}
    // Installed on the application, the filter sees the events of all its GUI-thread objects,
    // hence the checks for type and window. Clearing the function after the call makes later
    // exposes pass unreported.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (m_onFirst && event->type() == QEvent::Expose && watched->isWindowType()) {
            m_onFirst();
            m_onFirst = nullptr;
        }
        // False lets the event go on to the window; true would swallow the expose it needs to
        // draw.
        return false;
    }

private:
    std::function<void()> m_onFirst;
};

// The program's own window: the largest visible Qt Quick window.
QQuickWindow* programWindow()
{
    QQuickWindow* found = nullptr;
    // Dialogs and popups can be top-level windows too, so the area decides: 1920 x 1080 wins over
    // 400 x 300. With equal areas the earlier window stays.
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        auto* quick = qobject_cast<QQuickWindow*>(window);
        if (quick && quick->isVisible() && (!found || quick->width() * quick->height() > found->width() * found->height()))
            found = quick;
    }
    return found;
}

// The first item of that name in the window's item tree (items the interface makes with no QObject
// parent are found too).
QQuickItem* findItem(QQuickItem* item, const QString& name)
{
    if (!item)
        return nullptr;
    // The item is tested before its children, depth first, so with duplicate names an ancestor
    // wins over its descendants.
    if (item->objectName() == name)
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = findItem(child, name))
            return found;
    return nullptr;
}

// "<objectName>" or "<objectName>.<property>" (a property that holds an item): that item's centre
// on the screen, or none.
QByteArray whereIs(const QByteArray& itemPath)
{
    QQuickWindow* window = programWindow();
    const QList<QByteArray> parts = itemPath.split('.');
    QQuickItem* item = window ? findItem(window->contentItem(), QString::fromUtf8(parts.value(0))) : nullptr;
    // For "panel.button" the item is the one held by panel's property button. A missing property,
    // or one that holds no item, gives null and so the answer "none".
    if (item && parts.size() > 1)
        item = qobject_cast<QQuickItem*>(item->property(parts.at(1).constData()).value<QObject*>());
    if (!item || !item->isVisible())
        return "WHERE " + itemPath + " none";
    const QPointF centre = item->mapToGlobal(QPointF(item->width() / 2, item->height() / 2));
    return "WHERE " + itemPath + ' ' + QByteArray::number(qRound(centre.x())) + ' ' + QByteArray::number(qRound(centre.y()));
}

// Appends one " x,y,w,h" group for each visible match and goes on below a match, so nested items
// of the same name are listed too. A hidden item ends the search of its branch.
void collectAreas(QQuickItem* item, const QString& name, QByteArray* out)
{
    if (!item || !item->isVisible())
        return;
    if (item->objectName() == name) {
        // Scene coordinates are relative to the window, so its position is added: a 100 x 40 item
        // at 10,20 in a window at 200,100 gives " 210,120,100,40".
        const QRectF area = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()))
                                .translated(item->window() ? QPointF(item->window()->position()) : QPointF());
        *out += ' ' + QByteArray::number(qRound(area.x())) + ',' + QByteArray::number(qRound(area.y())) + ','
            + QByteArray::number(qRound(area.width())) + ',' + QByteArray::number(qRound(area.height()));
    }
    for (QQuickItem* child : item->childItems())
        collectAreas(child, name, out);
}

// A frame with presentedNs 5000, guiCpuNs 200 and moves 3 becomes " 5000:200:3"; with no frames
// the line is the bare name.
QByteArray framesLine(const char* name, const std::vector<InkProbe::Frame>& frames)
{
    QByteArray line(name);
    for (const InkProbe::Frame& frame : frames)
        line += ' ' + QByteArray::number(frame.presentedNs) + ':' + QByteArray::number(frame.guiCpuNs) + ':'
            + QByteArray::number(frame.moves);
    return line;
}

// The leading newline ends any unfinished line of the program's own output, so the answer begins a
// line as the driver expects. The flush is needed because stdout to a pipe is block-buffered and
// the answer could otherwise stay behind.
void writeLine(const QByteArray& line)
{
    std::fprintf(stdout, "\n%s\n", line.constData());
    std::fflush(stdout);
}

// The commands of the driver, one a line on the standard input (see ProgramUnderBench.h).
class Commands
{
public:
    explicit Commands(BenchSupport::StallTick* stalls)
        : m_stalls(stalls)
    {
    }

    void run(const QByteArray& line)
    {
        // simplified() collapses runs of blanks, so doubled spaces or a trailing carriage return
        // produce no empty words and the word counts below hold.
        const QList<QByteArray> words = line.simplified().split(' ');
        const QByteArray command = words.value(0);
        // The conditions include the word count, so a malformed "ink" or "get", or "tick" without
        // "off", falls through to the last branch and is answered with STALLS.
        if (command == "tick" && words.value(1) == "off") {
            m_stalls->stop();
        } else if (command == "where") {
            writeLine(whereIs(words.value(1)));
        } else if (command == "areas" && words.size() == 2) {
            QByteArray line("AREAS");
            if (QQuickWindow* window = programWindow())
                collectAreas(window->contentItem(), QString::fromUtf8(words.at(1)), &line);
            // Written even without a window or a match, so the driver gets a bare AREAS and need
            // not wait for its timeout.
            writeLine(line);
        } else if (command == "get" && words.size() == 3) {
            QQuickWindow* window = programWindow();
            QQuickItem* item = window ? findItem(window->contentItem(), QString::fromUtf8(words.at(1))) : nullptr;
            // A missing item gives "none", while an item without that property gives empty text
            // after the blank.
            writeLine("GOT " + words.at(1) + '.' + words.at(2) + ' '
                      + (item ? item->property(words.at(2).constData()).toString().toUtf8() : QByteArray("none")));
        } else if (command == "ink" && words.size() == 7) {
            _arm(words);
        } else if (command == "ink-end") {
            _endInk();
        } else if (command == "idle") {
            if (InkProbe* probe = _probe())
                probe->idle(words.value(1).toInt(), [probe] { writeLine(framesLine("IDLE_FRAMES", probe->frames())); });
            else
                writeLine("IDLE_FRAMES");
        } else {
            // The figures are written before the restart, so each report covers only the time
            // since the one before.
            writeLine("STALLS " + QByteArray::number(m_stalls->longestMs(), 'f', 3) + ' ' + QByteArray::number(m_stalls->over16())
                      + ' ' + QByteArray::number(m_stalls->over50()));
            m_stalls->restart();
        }
    }

private:
    // Makes the probe on first use, since no window may exist when Commands is constructed.
    // Without a window it returns null and the next command tries again; once made, the same probe
    // is kept.
    InkProbe* _probe()
    {
        if (!m_probe) {
            if (QQuickWindow* window = programWindow())
                m_probe = new InkProbe(window);
        }
        return m_probe;
    }

    // "ink <centre x> <centre y> <points> <step> <turn spacing> <inner radius>", in screen pixels;
    // the ink is the whiteboard's line colour. "INK_READY <the screen's refresh rate>" once the
    // probe has read the screen under the stroke.
    void _arm(const QList<QByteArray>& words)
    {
        InkProbe* probe = _probe();
        QQuickWindow* window = programWindow();
        QObject* whiteboard = window ? findItem(window->contentItem(), QStringLiteral("whiteboard")) : nullptr;
        if (!probe || !whiteboard) {
            writeLine("INK_READY none");
            return;
        }
        InkPath::Shape shape;
        // "ink 960 540 200 4 12 30" gives centre (960, 540), 200 points, step 4, turn spacing 12
        // and inner radius 30. A word that is not a number becomes 0.
        shape.centre = QPointF(words.at(1).toDouble(), words.at(2).toDouble());
        shape.points = words.at(3).toInt();
        shape.step = words.at(4).toDouble();
        shape.turnSpacing = words.at(5).toDouble();
        shape.innerRadius = words.at(6).toDouble();
        // The line colour is read once, here, so it must already be the one the stroke will be
        // drawn with.
        probe->arm(InkPath::points(shape), whiteboard->property("lineColor").value<QColor>());
        // Polled by a timer rather than a waiting loop, so the GUI thread stays free. The probe is
        // parent and context, so the timer ends with it. While the probe is not ready nothing is
        // written, and the driver's timeout bounds the wait.
        auto* poll = new QTimer(probe);
        QObject::connect(poll, &QTimer::timeout, probe, [probe, poll] {
            if (!probe->ready())
                return;
            // Deleted later because this runs inside the timer's own signal.
            poll->deleteLater();
            QScreen* screen = QGuiApplication::primaryScreen();
            writeLine("INK_READY " + QByteArray::number(screen ? screen->refreshRate() : 0.0));
        });
        poll->start(5);
    }

    // "INK_SHOWN <point>:<ns> ...", "INK_LEFT_OUT <count>", "INK_FRAMES <ns>:<gui cpu ns>:<moves> ..."
    // and "INK_MOVES <ns> ...", when each move reached the window.
    void _endInk()
    {
        if (!m_probe) {
            writeLine("INK_SHOWN");
            return;
        }
        const std::vector<qint64> shown = m_probe->shown();
        QByteArray line("INK_SHOWN");
        // The index is written with each time because points with a negative time are skipped:
        // {1000, -1, 3000} gives " 0:1000 2:3000".
        for (std::size_t n = 0; n < shown.size(); ++n)
            if (shown[n] >= 0)
                line += ' ' + QByteArray::number(qulonglong(n)) + ':' + QByteArray::number(shown[n]);
        writeLine(line);
        writeLine("INK_LEFT_OUT " + QByteArray::number(m_probe->leftOut()));
        writeLine(framesLine("INK_FRAMES", m_probe->frames()));
        QByteArray arrivals("INK_MOVES");
        for (qint64 at : m_probe->moveArrivals())
            arrivals += ' ' + QByteArray::number(at);
        writeLine(arrivals);
        // Disarmed only after all the figures are read; the probe itself is kept for the next
        // "ink".
        m_probe->disarm();
    }

    BenchSupport::StallTick* m_stalls;
    InkProbe* m_probe = nullptr;
};

// Runs as the program's application object is made: the tick and the command reader.
void installStallMeter()
{
    // The startup function is called in the benchmark's own process too, where it must leave the
    // standard input alone.
    if (qEnvironmentVariableIsEmpty(childMode))
        return;
    // The tick, the commands and the pending bytes have no owner and live until the process ends,
    // as the callbacks keep using them.
    auto* record = new BenchSupport::StallTick;
    record->start();
    // The stalls counted are those of the shown window: the start's own work before it (making the
    // engine, loading the interface) runs before the event loop and is timed as a whole.
    auto* exposed = new ExposeWatch([record] {
        record->restart();
        std::fprintf(stdout, "\nEXPOSED\n");
        std::fflush(stdout);
    });
    qApp->installEventFilter(exposed);
    auto* commands = new Commands(record);
    auto* input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, qApp);
    // Holds the start of a line whose end has not arrived yet, from one read to the next.
    auto* pending = new QByteArray;
    QObject::connect(input, &QSocketNotifier::activated, [commands, input, pending] {
        char buffer[256];
        // A direct read, not stdio, whose buffer could hold back commands the notifier would no
        // longer signal. Input beyond 256 bytes makes the notifier fire again.
        const ssize_t read = ::read(STDIN_FILENO, buffer, sizeof buffer);
        // At end of input the descriptor stays readable, so the notifier would fire without end if
        // left enabled.
        if (read <= 0) {
            input->setEnabled(false);
            return;
        }
        pending->append(buffer, int(read));
        int end;
        // One read may bring several lines or part of one: "where a", a newline and "rep" runs the
        // first command and keeps "rep".
        while ((end = pending->indexOf('\n')) >= 0) {
            const QByteArray line = pending->left(end);
            pending->remove(0, end + 1);
            commands->run(line);
        }
    });
}
// Qt calls the function from the application object's constructor, so qApp is valid in it and the
// program's own start-up needs no change.
Q_COREAPP_STARTUP_FUNCTION(installStallMeter)

} // namespace

// Nothing of the meter is set up here, as the startup function above does that once the
// application object is made.
int run(int argc, char** argv)
{
    return BenchSupport::runProgram(argc, argv);
}

} // namespace ProgramUnderBench
