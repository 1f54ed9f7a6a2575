// Runs the drive watcher where the test puts it (in a mount namespace of its own) and reports on
// its standard output: "READY" with the drives it found, then "ADDED" or "REMOVED" with a mount
// point as the watcher tells them. Each "run <command>" line on its standard input runs the
// command with /bin/sh beside the watcher and answers "DONE <exit code>" with what the command
// wrote to its error output. The end of the input ends it. Fields are separated by tabs.

#include "hub/DriveWatcher.h"
#include "tests/hub/DriverHub.h"

#include <QCoreApplication>
#include <QProcess>

#include <cstdio>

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

    readStandardInputLines([&application](const QByteArray& bytes) {
        const QString line = QString::fromUtf8(bytes);
        if (!line.startsWith(QLatin1String("run ")))
            return;
        auto* command = new QProcess(&application);
        QObject::connect(command, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), [command](int code, QProcess::ExitStatus) {
            say({ "DONE", QString::number(code), QString::fromLocal8Bit(command->readAllStandardError()).simplified() });
            command->deleteLater();
        });
        command->start(QStringLiteral("/bin/sh"), { QStringLiteral("-c"), line.mid(4) });
    });
    return application.exec();
}
