#include "socketio/Packet.h"

#include "json/JsonReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace socketio {

namespace {

// The handshake's times as a QTimer can hold them: a server's hour-long interval is its own
// affair, but a value that does not fit an int would wrap.
constexpr double kLongestTimeMs = 24.0 * 3600 * 1000;
// Longer ids than this are no acknowledgement ids a server makes.
constexpr int kLongestId = 15;

bool setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// A whole JSON text, an object or an array, read by the program's reader: no leak on repeated
// keys, bounded nesting, and nothing kept of a value beyond what the frame itself held.
std::optional<QJsonValue> readJson(const QByteArray& text)
{
    Json::Document document(text);
    Json::ondemand::value value;
    bool isObject = false;
    QJsonValue result;
    int dropped = 0;
    if (!document.root(value, &isObject) || !Json::build(value, 1, std::size_t(text.size()), &result, &dropped)
        || !document.atEnd())
        return std::nullopt;
    return result;
}

// Any JSON value, scalars included (the reader takes only objects and arrays at the top).
std::optional<QJsonValue> parseJsonValue(const QStringRef& text, QString* error)
{
    QByteArray wrapped;
    wrapped.reserve(text.size() + 2);
    wrapped += '[';
    wrapped += text.toUtf8();
    wrapped += ']';
    const std::optional<QJsonValue> array = readJson(wrapped);
    if (!array || !array->isArray() || array->toArray().size() != 1) {
        setError(error, QStringLiteral("payload is not JSON"));
        return std::nullopt;
    }
    return array->toArray().first();
}

} // namespace

std::optional<EnginePacket> decodeEnginePacket(const QString& frame)
{
    if (frame.isEmpty())
        return std::nullopt;
    const QChar digit = frame.at(0);
    if (digit < QLatin1Char('0') || digit > QLatin1Char('6'))
        return std::nullopt;
    EnginePacket packet;
    packet.type = EngineType(digit.unicode() - '0');
    packet.data = frame.mid(1);
    return packet;
}

QString encodeEnginePacket(EngineType type, const QString& data)
{
    QString frame;
    frame.reserve(data.size() + 1);
    frame += QChar(char('0' + int(type)));
    frame += data;
    return frame;
}

std::optional<Handshake> decodeHandshake(const QString& data, QString* error)
{
    const std::optional<QJsonValue> document = readJson(data.toUtf8());
    if (!document || !document->isObject()) {
        setError(error, QStringLiteral("the open packet holds no JSON object"));
        return std::nullopt;
    }
    const QJsonObject object = document->toObject();
    const QJsonValue sid = object.value(QLatin1String("sid"));
    const QJsonValue interval = object.value(QLatin1String("pingInterval"));
    const QJsonValue timeout = object.value(QLatin1String("pingTimeout"));
    if (!sid.isString() || sid.toString().isEmpty()) {
        setError(error, QStringLiteral("the open packet has no session id"));
        return std::nullopt;
    }
    const auto validTime = [](const QJsonValue& value) {
        return value.isDouble() && value.toDouble() >= 1 && value.toDouble() <= kLongestTimeMs;
    };
    if (!validTime(interval) || !validTime(timeout)) {
        setError(error, QStringLiteral("the open packet has no usable pingInterval and pingTimeout"));
        return std::nullopt;
    }
    Handshake handshake;
    handshake.sid = sid.toString();
    handshake.pingIntervalMs = int(interval.toDouble());
    handshake.pingTimeoutMs = int(timeout.toDouble());
    const QJsonValue maxPayload = object.value(QLatin1String("maxPayload"));
    if (maxPayload.isDouble() && maxPayload.toDouble() >= 1 && maxPayload.toDouble() < 9.0e15)
        handshake.maxPayload = qint64(maxPayload.toDouble());
    return handshake;
}

std::optional<Packet> decodePacket(const QString& message, QString* error)
{
    if (message.isEmpty()) {
        setError(error, QStringLiteral("empty packet"));
        return std::nullopt;
    }
    const QChar digit = message.at(0);
    if (digit < QLatin1Char('0') || digit > QLatin1Char('6')) {
        setError(error, QStringLiteral("unknown packet type"));
        return std::nullopt;
    }
    Packet packet;
    packet.type = PacketType(digit.unicode() - '0');
    if (packet.type == PacketType::BinaryEvent || packet.type == PacketType::BinaryAck) {
        setError(error, QStringLiteral("binary packets are not supported"));
        return std::nullopt;
    }

    int at = 1;
    const int length = message.size();
    if (at < length && message.at(at) == QLatin1Char('/')) {
        const int comma = message.indexOf(QLatin1Char(','), at);
        const int end = comma < 0 ? length : comma;
        packet.nsp = message.mid(at, end - at);
        at = comma < 0 ? length : comma + 1;
    }

    const int idStart = at;
    while (at < length && message.at(at).isDigit() && message.at(at).unicode() < 128)
        ++at;
    if (at > idStart) {
        if (at - idStart > kLongestId) {
            setError(error, QStringLiteral("acknowledgement id too long"));
            return std::nullopt;
        }
        packet.id = message.midRef(idStart, at - idStart).toLongLong();
    }

    if (at < length) {
        const std::optional<QJsonValue> payload = parseJsonValue(message.midRef(at), error);
        if (!payload)
            return std::nullopt;
        packet.data = *payload;
    } else {
        packet.data = QJsonValue(QJsonValue::Undefined);
    }

    switch (packet.type) {
    case PacketType::Event:
        if (!packet.data.isArray() || packet.data.toArray().isEmpty() || !packet.data.toArray().first().isString()) {
            setError(error, QStringLiteral("event without a name"));
            return std::nullopt;
        }
        break;
    case PacketType::Ack:
        if (!packet.data.isArray() || packet.id < 0) {
            setError(error, QStringLiteral("acknowledgement without an id or arguments"));
            return std::nullopt;
        }
        break;
    case PacketType::Connect:
        if (!packet.data.isUndefined() && !packet.data.isObject()) {
            setError(error, QStringLiteral("connect payload is not an object"));
            return std::nullopt;
        }
        break;
    default:
        break;
    }
    return packet;
}

QString encodePacket(const Packet& packet)
{
    QString message = QString::number(int(packet.type));
    if (!packet.nsp.isEmpty() && packet.nsp != QLatin1String("/")) {
        message += packet.nsp;
        message += QLatin1Char(',');
    }
    if (packet.id >= 0)
        message += QString::number(packet.id);
    if (packet.data.isArray())
        message += QString::fromUtf8(QJsonDocument(packet.data.toArray()).toJson(QJsonDocument::Compact));
    else if (packet.data.isObject())
        message += QString::fromUtf8(QJsonDocument(packet.data.toObject()).toJson(QJsonDocument::Compact));
    return message;
}

qint64 utf8SizeAbove(const QString& text, qint64 limit)
{
    // At most three bytes per UTF-16 unit.
    if (qint64(text.size()) * 3 <= limit)
        return 0;
    const qint64 size = text.toUtf8().size();
    return size > limit ? size : 0;
}

} // namespace socketio
