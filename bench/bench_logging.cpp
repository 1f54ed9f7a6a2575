// Log lines per second written through the message handler to the log file, from one thread and
// from several at once.
#include "app/Logging.h"
#include "app/MessageHandler.h"
#include "bench/BenchSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <fcntl.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

double linesPerSecond(int threads, int linesPerThread)
{
    QElapsedTimer timer;
    timer.start();
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([linesPerThread] {
            for (int i = 0; i < linesPerThread; ++i)
                LOG_INFO << "benchmark line" << i << QStringLiteral("with some text");
        });
    }
    for (auto& worker : workers)
        worker.join();
    return double(threads) * linesPerThread / (double(timer.nsecsElapsed()) / 1e9);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    tessary::log::setLogPath(folder.path() + "/bench.log");
    tessary::log::installMessageHandler();

    // The handler echoes every line to the standard output; keep the terminal out of the figure.
    const int terminal = ::dup(STDOUT_FILENO);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDOUT_FILENO);

    const double single = linesPerSecond(1, 200000);
    const double eight = linesPerSecond(8, 25000);

    ::dup2(terminal, STDOUT_FILENO);
    BenchSupport::print("log_lines_1_thread", single, "lines/s", 0);
    BenchSupport::print("log_lines_8_threads", eight, "lines/s", 0);
    return 0;
}
