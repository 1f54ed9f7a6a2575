#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>

// The two layers of a socket.io connection over a WebSocket, as text frames:
//   Engine.IO v4: one frame is one packet, a type digit followed by its data
//                 ("0{...}" open, "1" close, "2" ping, "3" pong, "4<message>", "6" noop);
//   socket.io v5: the message of an Engine.IO "4" packet, a type digit, the namespace unless it
//                 is "/" (followed by a comma), an optional acknowledgement id and a JSON payload
//                 ("42/hub,[\"event\",\"argument\"]").
// Binary frames and the binary socket.io packets are not used here.
namespace socketio {

enum class EngineType {
    Open = 0,
    Close = 1,
    Ping = 2,
    Pong = 3,
    Message = 4,
    Upgrade = 5,
    Noop = 6,
};

struct EnginePacket
{
    EngineType type = EngineType::Noop;
    QString data; // what follows the type digit
};

// Empty for a frame that is no Engine.IO packet (empty, or an unknown type).
std::optional<EnginePacket> decodeEnginePacket(const QString& frame);
QString encodeEnginePacket(EngineType type, const QString& data = QString());

// What the server's open packet tells about the connection.
struct Handshake
{
    QString sid;
    int pingIntervalMs = 0;
    int pingTimeoutMs = 0;
    qint64 maxPayload = 0; // 0: the server gave none
};

// Empty, with the reason in error, when the open packet's data is not a usable handshake.
std::optional<Handshake> decodeHandshake(const QString& data, QString* error = nullptr);

enum class PacketType {
    Connect = 0,
    Disconnect = 1,
    Event = 2,
    Ack = 3,
    ConnectError = 4,
    BinaryEvent = 5,
    BinaryAck = 6,
};

struct Packet
{
    PacketType type = PacketType::Event;
    QString nsp = QStringLiteral("/");
    qint64 id = -1;    // acknowledgement id, -1 for none
    QJsonValue data;   // undefined when the packet has no payload
};

// Empty, with the reason in error, for a message that is no socket.io packet of the kinds read
// here: an unknown type, a binary packet, a payload that is not JSON, an event without a name.
std::optional<Packet> decodePacket(const QString& message, QString* error = nullptr);
QString encodePacket(const Packet& packet);

// The UTF-8 length of text when it is above limit, else 0; short texts are not converted.
qint64 utf8SizeAbove(const QString& text, qint64 limit);

} // namespace socketio
