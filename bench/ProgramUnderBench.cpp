#include "bench/ProgramUnderBench.h"

#include "bench/ProgramChild.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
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
    return !qEnvironmentVariableIsEmpty(childMode);
}

namespace {

// Reports the first expose of a window once.
class ExposeWatch : public QObject
{
public:
    explicit ExposeWatch(std::function<void()> onFirst) : m_onFirst(std::move(onFirst)) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (m_onFirst && event->type() == QEvent::Expose && watched->isWindowType()) {
            m_onFirst();
            m_onFirst = nullptr;
        }
        return false;
    }

private:
    std::function<void()> m_onFirst;
};

// Runs as the program's application object is made: the tick and the command reader.
void installStallMeter()
{
    if (qEnvironmentVariableIsEmpty(childMode))
        return;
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
    auto* input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, qApp);
    QObject::connect(input, &QSocketNotifier::activated, [record, input] {
        char buffer[64];
        const ssize_t read = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (read <= 0) {
            input->setEnabled(false);
            return;
        }
        std::fprintf(stdout, "\nSTALLS %.3f %d %d\n", record->longestMs(), record->over16(), record->over50());
        std::fflush(stdout);
        record->restart();
    });
}
Q_COREAPP_STARTUP_FUNCTION(installStallMeter)

} // namespace

int run(int argc, char** argv)
{
    return BenchSupport::runProgram(argc, argv);
}

} // namespace ProgramUnderBench
