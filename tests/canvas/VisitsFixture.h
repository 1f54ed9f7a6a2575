#pragma once

// What the tests of visits share: the cloud stand-in and the room server, with other hubs as
// clients of the room and as announcements of the hub server; the live commands those hubs send,
// and the board's answer as the service gives it.

#include "tests/canvas/CanvasManagerFixture.h"
#include "tests/common/OutputCapture.h"
#include "tests/common/SocketIOStandIn.h"
#include "whiteboard/realtime/RealTimeCodec.h"
#include "whiteboard/realtime/RealTimeCommand.h"

#include <QNetworkProxy>
#include <QObject>
#include <QTest>

#include <memory>

namespace visitstest {

using namespace managertest;

// A live pen command of another hub, as its hub sends it: naming the hub and, when given, the board.
inline QString liveCommand(RealTimeAction action, const QString& shape, const QString& hub, const QString& board,
                    const QPointF& at = QPointF(100, 100))
{
    RealTimeCommand command = RealTimeCommand::make(action, shape);
    command.type = MoxelTypes::Pen;
    command.position = at;
    command.lineColor = qint32(0xff0000ff);
    command.lineWidth = 4;
    QJsonObject object = QJsonDocument::fromJson(RealTimeCodec::encode(command)).object();
    object.insert("hub", hub);
    if (!board.isEmpty())
        object.insert("board", board);
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// A live command of another hub's text box, with its text when given.
inline QString liveTextCommand(RealTimeAction action, const QString& shape, const QString& hub, const QString& board,
                        const QString& text = QString(), const QPointF& at = QPointF(200, 120))
{
    RealTimeCommand command = RealTimeCommand::make(action, shape);
    command.type = MoxelTypes::Text;
    command.position = at;
    command.text = text;
    command.origin = hub;
    command.board = board;
    return QString::fromUtf8(RealTimeCodec::encode(command));
}

// The peers and the manager of the tests of visits: each test class starts them in its
// initTestCase, resets them before each test and finishes each test.
class VisitsTest : public QObject
{
protected:
    SocketIOStandIn m_room;
    ManagerFixture f;
    std::unique_ptr<SerialisedMessages> m_serialised;

    SocketIOClient::Settings roomSettings(const QString& serial) const
    {
        SocketIOClient::Settings settings;
        settings.connection.url = m_room.plainUrl();
        settings.connection.proxy = QNetworkProxy(QNetworkProxy::NoProxy);
        settings.connection.caCertificatesFile = CloudStandIn::caCertificateFile();
        settings.connection.connectTimeoutMs = 3000;
        // A join the server leaves unconfirmed counts after this: longer than any test waits.
        settings.joinConfirmTimeoutMs = 20000;
        settings.connection.reconnectDelayMs = 50;
        settings.serialNumber = serial;
        return settings;
    }

    QString roomOf(const QString& board) const { return f.workspace + QLatin1Char('/') + board; }

    bool roomHas(const QString& board, int members)
    {
        return m_room.waitFor([&](const QJsonArray&) { return m_room.rooms().value(roomOf(board)).toArray().size() == members; });
    }

    // Another hub's client of the room server, in the room of board.
    // The board opened, with another hub in its room that has started and ended a text box named
    // box, empty yet: that hub, or none when the board or its room was not reached.
    std::unique_ptr<SocketIOClient> otherHubWithABox(const QString& box)
    {
        if (!f.open() || !roomHas(f.board, 1))
            return nullptr;
        std::unique_ptr<SocketIOClient> other = otherHubInRoom(QStringLiteral("TSY-VISITS-0002"), f.board, 2);
        if (other) {
            other->sendRealtimeCommand(liveTextCommand(RealTimeAction::ShapeStart, box, "hub-other", f.board));
            other->sendRealtimeCommand(liveTextCommand(RealTimeAction::ShapeEnd, box, "hub-other", f.board));
        }
        return other;
    }

    std::unique_ptr<SocketIOClient> otherHubInRoom(const QString& serial, const QString& board, int members)
    {
        auto client = std::make_unique<SocketIOClient>(roomSettings(serial));
        client->setWorkspaceUuid(f.workspace);
        client->setBoardUuid(board);
        client->connectToRoom();
        if (!roomHas(board, members))
            return nullptr;
        return client;
    }

    void select(int position)
    {
        f.workspaceModel->setActiveBoardNumber(position);
        f.manager->changeToActiveBoard(f.workspaceModel.get());
    }

    // The board's answer as the service gives it now, to be sent later by a script rule.
    QJsonObject boardAnswerNow(const QString& board, bool undoEnabled = true)
    {
        QJsonArray items;
        for (const ServiceRecord& record : f.recordsOf(board))
            items.append(QJsonObject { { "uuid", QString::fromUtf8(record.id) },
                                       { "content", QString::fromUtf8(QJsonDocument(record.content).toJson(QJsonDocument::Compact)) },
                                       { "creationTs", record.creationTs },
                                       { "lastModificationTs", record.lastModificationTs } });
        return QJsonObject { { "uuid", board }, { "title", "Board" }, { "description", "" }, { "creationTs", 1 },
                             { "lastModificationTs", 1 }, { "pageOrder", 0 }, { "thumbnailInfo", QJsonValue() },
                             { "connectedHubs", QJsonArray() }, { "items", items },
                             { "undoRedoStatus", QJsonObject { { "undoEnabled", undoEnabled }, { "redoEnabled", false } } } };
    }

    QString boardPathOf(const QString& board) const { return "/sec/hub/workspaces/" + f.workspace + "/boards/" + board; }

    // The live commands a client heard, decoded.
    static QList<RealTimeCommand> heardCommands(const QSignalSpy& heard)
    {
        QList<RealTimeCommand> commands;
        for (const QList<QVariant>& event : heard) {
            RealTimeCommand command;
            if (RealTimeCodec::decode(event.first().toString(), &command) == RealTimeCodec::Result::Decoded)
                commands.append(command);
        }
        return commands;
    }

    void start()
    {
        m_serialised = std::make_unique<SerialisedMessages>();
        qRegisterMetaType<CanvasItemsMap>("CanvasItemsMap");
        QVERIFY(f.start());
        QVERIFY2(m_room.start(), qPrintable(m_room.errorText()));
        f.realTimeSettings = roomSettings(QStringLiteral("TSY-VISITS-0001"));
    }

    void reset()
    {
        f.reset();
        m_room.clearReceived();
    }
};

} // namespace visitstest
