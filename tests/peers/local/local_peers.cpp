// The project's own peers for trying the program by hand (scripts/run): the cloud stand-in, the
// XMPP server with the hub server's stand-in and the real-time room server, on loopback, with
// provisioned test hubs. For each hub it writes a settings file into a data root of its own
// below the folder it is given, and beside the data root a home folder ("home") whose NSS
// database trusts the peers' certificate authority, for the program's web views (the web engine
// reads its trusted authorities there, not in the settings); it prints "HUB <n> <data root>" and
// then "READY", and runs until its standard input closes or it gets SIGINT or SIGTERM; the peers
// end with it.
#include "tests/common/SocketIOStandIn.h"
#include "tests/common/WebEngineTrust.h"
#include "tests/hub/HubPeers.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QSocketNotifier>
#include <QTextStream>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = { -1, -1 };

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Starts the local test peers and provisions hubs for them."));
    parser.addHelpOption();
    parser.addOption({ QStringLiteral("hubs"), QStringLiteral("Number of hubs to provision (1 to 8)."), QStringLiteral("n"),
                       QStringLiteral("1") });
    parser.addOption({ QStringLiteral("folder"), QStringLiteral("Folder for the hubs' data roots."), QStringLiteral("path") });
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    bool valid = false;
    const int hubs = parser.value(QStringLiteral("hubs")).toInt(&valid);
    const QString folder = parser.value(QStringLiteral("folder"));
    if (!valid || hubs < 1 || hubs > 8 || folder.isEmpty()) {
        err << "local-peers: --hubs must be 1 to 8 and --folder is required\n";
        return 2;
    }

    HubPeers peers;
    // A person's local peers keep nothing that only tests read back.
    peers.cloud().setRecord(false);
    peers.hubServer().setRecord(false);
    QString error;
    if (!peers.start(&error)) {
        err << "local-peers: " << error << "\n";
        return 1;
    }
    SocketIOStandIn realtime;
    realtime.setRecord(false);
    if (!realtime.start()) {
        err << "local-peers: " << realtime.errorText() << "\n";
        return 1;
    }
    for (int n = 1; n <= hubs; ++n) {
        const TestHubAccount hub = peers.addHub(QString::number(100000 + n), QStringLiteral("Local Hub %1").arg(n));
        const QString dataRoot = QDir(folder).absoluteFilePath(QStringLiteral("hub-%1/data").arg(n));
        const QString dataFolder = dataRoot + QStringLiteral("/BrindlewickTechnologiesLtd/TessaryWorkspace");
        QDir().mkpath(dataFolder);
        QFile::setPermissions(dataFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        peers.writeSettings(hub, dataFolder,
                            { { QStringLiteral("realtime/url"), realtime.secureUrl().toString() } });
        const QString home = QDir(folder).absoluteFilePath(QStringLiteral("hub-%1/home").arg(n));
        if (!QDir().mkpath(home) || !trustTestAuthorityInWebEngine(home)) {
            err << "local-peers: cannot make the web engine's trust of the peers' certificate authority in " << home
                << " (certutil, Debian package libnss3-tools)\n";
            return 1;
        }
        out << "HUB " << n << " " << dataRoot << "\n";
    }
    out << "READY cloud=" << peers.cloud().baseUrl() << "\n";
    out.flush();

    // Ends on a signal or when whoever started it closes its input.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return 1;
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::signal(SIGHUP, onSignal);
    QSocketNotifier signalNotifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&]() {
        char buffer[256];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
            app.quit();
    });
    return app.exec();
}
