// Runs the drive watcher where the test puts it (in a mount namespace of its own) and reports on
// its standard output: "READY" with the drives it found, then "ADDED" or "REMOVED" with a mount
// point as the watcher tells them. Each "run <command>" line on its standard input runs the
// command with /bin/sh beside the watcher and answers "DONE <exit code>" with what the command
// wrote to its error output. The end of the input ends it. Fields are separated by tabs.

#include "hub/DriveWatcher.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

namespace {

void say(const QStringList& fields)
{
    std::fputs((fields.join(QLatin1Char('\t')) + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    DriveWatcher watcher;
    QObject::connect(&watcher, &DriveWatcher::deviceAdded, [](const QString& dev) { say({ "ADDED", dev }); });
    QObject::connect(&watcher, &DriveWatcher::deviceRemoved, [](const QString& dev) { say({ "REMOVED", dev }); });
    if (!watcher.start()) {
        say({ "FAILED" });
        return 1;
    }
    say(QStringList { "READY" } + watcher.drives());

    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof(buffer));
        if (n <= 0) {
            input.setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        pending.append(buffer, int(n));
        int end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(pending.left(end));
            pending.remove(0, end + 1);
            if (!line.startsWith(QLatin1String("run ")))
                continue;
            auto* command = new QProcess(&application);
            QObject::connect(command, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), [command](int code, QProcess::ExitStatus) {
                say({ "DONE", QString::number(code), QString::fromLocal8Bit(command->readAllStandardError()).simplified() });
                command->deleteLater();
            });
            command->start(QStringLiteral("/bin/sh"), { QStringLiteral("-c"), line.mid(4) });
        }
    });
    return application.exec();
}
