#pragma once

#include "tests/common/ProgramRunner.h"
#include "tests/common/SocketIOStandIn.h"
#include "tests/common/TestEnvironment.h"
#include "tests/hub/HubPeers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVariantMap>

#include <csignal>

#include <memory>

// What every whole-program test stands on: the service's peers (the cloud stand-in, the hub
// server, the XMPP server) and the real-time stand-in, started once for the test case, and the
// program started as a hub against them with its settings written.
class ProgramFixture
{
public:
    // False with the reason in error when a peer did not start.
    bool start(QString* error)
    {
        if (!m_peers.start(error))
            return false;
        if (!m_realtime.start()) {
            if (error)
                *error = m_realtime.errorText();
            return false;
        }
        return true;
    }

    HubPeers& peers() { return m_peers; }
    SocketIOStandIn& realtime() { return m_realtime; }

    // The hub's settings in the program's data folder: the peers' addresses, the real-time
    // service's, then the extra values.
    QString writeSettings(const TestHubAccount& hub, const ProgramRunner& program, const QVariantMap& extra = QVariantMap())
    {
        QVariantMap values { { QStringLiteral("realtime/url"), m_realtime.secureUrl().toString() } };
        for (auto it = extra.cbegin(); it != extra.cend(); ++it)
            values.insert(it.key(), it.value());
        return m_peers.writeSettings(hub, program.dataFolder(), values);
    }

    // The program started as the hub, its data under the test environment's root in folder, on
    // the display named (the test's own when empty); null when it did not start.
    std::unique_ptr<ProgramRunner> startProgram(const TestHubAccount& hub, const QString& folder,
                                                const QString& display = QString(), const QVariantMap& extra = QVariantMap())
    {
        auto program = std::make_unique<ProgramRunner>(TestEnvironment::instance().root() + folder);
        writeSettings(hub, *program, extra);
        if (!display.isEmpty())
            program->setEnvironmentValue(QStringLiteral("DISPLAY"), display);
        return program->start() ? std::move(program) : nullptr;
    }

    // The program's output kept in the build tree as test-output/<name>.log for a failure's
    // reader; the file's path.
    static QString keepOutput(ProgramRunner& program, const QString& name)
    {
        const QString file = buildTree() + QStringLiteral("/test-output/") + name + QStringLiteral(".log");
        QDir().mkpath(QFileInfo(file).path());
        QFile log(file);
        if (log.open(QIODevice::WriteOnly))
            log.write(program.output());
        return file;
    }

    // Keeps the program's output as test-output/<name>.log when it goes, however the test ends.
    class OutputKeeper
    {
    public:
        OutputKeeper(ProgramRunner& program, const QString& name)
            : m_program(program)
            , m_name(name)
        {
        }
        ~OutputKeeper() { keepOutput(m_program, m_name); }
        // Where the output will be, for a failure's message.
        QString file() const { return buildTree() + QStringLiteral("/test-output/") + m_name + QStringLiteral(".log"); }

    private:
        ProgramRunner& m_program;
        const QString m_name;
    };

    // A program of the test case told to end (as the system does) once its output is kept as
    // keptAs; nothing for one that never started.
    static void endProgram(ProgramRunner* program, const QString& keptAs)
    {
        if (!program)
            return;
        keepOutput(*program, keptAs);
        program->sendSignal(SIGTERM);
        program->waitForFinished(10000);
    }

private:
    HubPeers m_peers;
    SocketIOStandIn m_realtime;
};
