#include "whiteboard/realtime/RealTimeCodec.h"

#include "json/JsonReader.h"
#include "whiteboard/shapes/MoxelTypes.h"
#include "whiteboard/shapes/ShapeJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QUrl>
#include <QVarLengthArray>

#include <cmath>
#include <cstring>
#include <limits>

namespace RealTimeCodec {

namespace {

// The keys an action carries besides "action" and "uuid".
enum Key : unsigned {
    Type = 1u << 0,
    X = 1u << 1,
    Y = 1u << 2,
    Width = 1u << 3,
    Height = 1u << 4,
    Rotate = 1u << 5,
    Scale = 1u << 6,
    TextKey = 1u << 7,
    LineColor = 1u << 8,
    LineWidth = 1u << 9,
    BrushColor = 1u << 10,
    Url = 1u << 11,
    CreationTs = 1u << 12,
    ExternalUuid = 1u << 13,
};

constexpr int actionCount = 20;

// A hub's id or a board's uuid as a command names them: ids are far shorter.
constexpr int maxNameLength = 256;

constexpr unsigned keysOf[actionCount] = {
    /* ShapeStart */ Type | X | Y | LineColor | LineWidth | BrushColor,
    /* ShapeUpdate */ Type | X | Y,
    /* ShapeEnd */ Type | X | Y,
    /* Position */ Type | X | Y,
    /* PositionMultiple */ Type | X | Y,
    /* EndPosition */ Type | X | Y,
    /* EndPositionMultiple */ Type,
    /* Size */ Type | Width | Height,
    /* Transformation */ Type | Rotate | Scale,
    /* EndTransformation */ Type | Rotate | Scale,
    /* Text */ Type | TextKey,
    /* Lock */ 0,
    /* LockMultiple */ 0,
    /* Unlock */ 0,
    /* UnlockMultiple */ 0,
    /* Delete */ 0,
    /* ImageAdded */ X | Y | Url | Width | Height | CreationTs | ExternalUuid,
    /* OfficeDocumentAdded */ X | Y | Url | Width | Height | CreationTs | ExternalUuid,
    /* ExternalId */ ExternalUuid,
    /* ShapeReset */ Type,
};

// ------------------------------------------------------------------ writing

char hexDigit(unsigned value)
{
    return char(value < 10 ? '0' + value : 'a' + value - 10);
}

// Appends JSON text to a buffer that never grows past the limit: once it would, the writer
// stops writing and the command is refused.
class Writer
{
public:
    Writer() { m_out.reserve(160); }

    void open() { m_out.append('{'); }

    void key(const char* name)
    {
        if (m_out.size() > 1)
            m_out.append(',');
        m_out.append('"').append(name).append("\":");
    }

    void integer(qint64 value)
    {
        char digits[24];
        char* end = digits + sizeof digits;
        char* at = end;
        // Through the unsigned magnitude, so that the smallest value has one too.
        quint64 magnitude = value < 0 ? 0 - quint64(value) : quint64(value);
        do {
            *--at = char('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude);
        if (value < 0)
            *--at = '-';
        m_out.append(at, int(end - at));
    }

    // As Qt's JSON writer writes a double: the shortest text that reads back to the same value,
    // in QByteArray::number's 'g' form; 0 for both zeros.
    void number(double value)
    {
        if (!std::isfinite(value)) {
            m_failed = true;
            return;
        }
        if (value == 0) {
            m_out.append('0');
            return;
        }
        if (std::trunc(value) == value) {
            // Whole numbers up to 2^53 are exact integers: their digits.
            if (std::abs(value) <= 9007199254740992.0) {
                integer(qint64(value));
                return;
            }
            // Larger ones Qt writes in a form of its own (shortest digits, in fixed notation up
            // to 2^64); they never occur in a real command, so its writer writes them here.
            QJsonArray one;
            one.append(value);
            const QByteArray text = QJsonDocument(one).toJson(QJsonDocument::Compact);
            m_out.append(text.constData() + 1, text.size() - 2);
            return;
        }
        m_out.append(QByteArray::number(value, 'g', QLocale::FloatingPointShortest));
    }

    // A string as Qt's JSON writer escapes it: the two-character escapes where JSON has them,
    // \u00XX for the other control characters, a lone surrogate as \uXXXX, everything else as
    // UTF-8.
    void string(const QString& text)
    {
        m_out.append('"');
        const ushort* at = text.utf16();
        const ushort* const end = at + text.size();
        while (at != end) {
            if (m_out.size() > maxCommandBytes) {
                m_failed = true;
                return;
            }
            const ushort unit = *at++;
            if (unit < 0x80) {
                if (unit >= 0x20 && unit != '"' && unit != '\\') {
                    m_out.append(char(unit));
                    continue;
                }
                m_out.append('\\');
                switch (unit) {
                case '"': m_out.append('"'); break;
                case '\\': m_out.append('\\'); break;
                case 0x08: m_out.append('b'); break;
                case 0x0c: m_out.append('f'); break;
                case 0x0a: m_out.append('n'); break;
                case 0x0d: m_out.append('r'); break;
                case 0x09: m_out.append('t'); break;
                default: {
                    const char escape[] = { 'u', '0', '0', hexDigit(unit >> 4), hexDigit(unit & 0xf) };
                    m_out.append(escape, int(sizeof escape));
                }
                }
                continue;
            }
            char bytes[4];
            int length = 0;
            if (unit < 0x800) {
                bytes[0] = char(0xc0 | (unit >> 6));
                bytes[1] = char(0x80 | (unit & 0x3f));
                length = 2;
            } else if (QChar::isHighSurrogate(unit) && at != end && QChar::isLowSurrogate(*at)) {
                const uint code = QChar::surrogateToUcs4(unit, *at++);
                bytes[0] = char(0xf0 | (code >> 18));
                bytes[1] = char(0x80 | ((code >> 12) & 0x3f));
                bytes[2] = char(0x80 | ((code >> 6) & 0x3f));
                bytes[3] = char(0x80 | (code & 0x3f));
                length = 4;
            } else if (QChar::isSurrogate(unit)) {
                const char escape[] = { '\\', 'u', hexDigit(unit >> 12), hexDigit((unit >> 8) & 0xf),
                                        hexDigit((unit >> 4) & 0xf), hexDigit(unit & 0xf) };
                m_out.append(escape, int(sizeof escape));
                continue;
            } else {
                bytes[0] = char(0xe0 | (unit >> 12));
                bytes[1] = char(0x80 | ((unit >> 6) & 0x3f));
                bytes[2] = char(0x80 | (unit & 0x3f));
                length = 3;
            }
            m_out.append(bytes, length);
        }
        m_out.append('"');
    }

    void strings(const QStringList& texts)
    {
        m_out.append('[');
        for (int i = 0; i < texts.size() && !m_failed; ++i) {
            if (i)
                m_out.append(',');
            string(texts.at(i));
        }
        m_out.append(']');
    }

    QByteArray close()
    {
        m_out.append('}');
        if (m_failed || m_out.size() > maxCommandBytes)
            return QByteArray();
        return m_out;
    }

private:
    QByteArray m_out;
    bool m_failed = false;
};

// ------------------------------------------------------------------ reading

using Json::ondemand::json_type;
using Json::ondemand::value;

// The root object's own values are at depth 1, the ids of a selection at 2.
constexpr int fieldDepth = 1;

// One key's value as it was found; strings stay raw (escapes in them) until the action says
// they are wanted. Raw texts point into the document's buffer.
struct Slot
{
    enum Kind { Absent, Number, String, Array, Other };
    Kind kind = Absent;
    Json::Number number;
    std::string_view raw;
};

struct Found
{
    Slot action, uuid, type, x, y, width, height, rotate, scale, text, lineColor, lineWidth, brushColor, url, creationTs,
        externalUuid, hub, board;
    // The elements of an array "uuid"; false when one of them is no string.
    QVarLengthArray<std::string_view, 16> ids;
    bool idsAreStrings = true;

    Slot* slot(std::string_view key)
    {
        static const struct
        {
            std::string_view name;
            Slot Found::*slot;
        } keys[] = {
            { "action", &Found::action },
            { "uuid", &Found::uuid },
            { "type", &Found::type },
            { "x", &Found::x },
            { "y", &Found::y },
            { "width", &Found::width },
            { "height", &Found::height },
            { "rotate", &Found::rotate },
            { "scale", &Found::scale },
            { "text", &Found::text },
            { "line-color", &Found::lineColor },
            { "line-width", &Found::lineWidth },
            { "brush-color", &Found::brushColor },
            { "url", &Found::url },
            { "creationTs", &Found::creationTs },
            { "external-uuid", &Found::externalUuid },
            { "hub", &Found::hub },
            { "board", &Found::board },
        };
        for (const auto& entry : keys)
            if (entry.name == key)
                return &(this->*entry.slot);
        return nullptr;
    }
};

// Reads a value into its slot; false when the text is no JSON there.
bool readSlot(value& v, Slot* slot, Found* found, bool isUuid)
{
    json_type type;
    if (v.type().get(type) != simdjson::SUCCESS)
        return false;
    // A repeated key keeps its last value.
    *slot = Slot();
    switch (type) {
    case json_type::number:
        slot->kind = Slot::Number;
        return Json::readNumber(v, slot->number);
    case json_type::string:
        slot->kind = Slot::String;
        // Checked now, whether or not the action wants it: an escape Qt's reader refused makes
        // the whole text no JSON.
        return Json::rawString(v, slot->raw) && Json::unescape(slot->raw, nullptr);
    case json_type::array:
        if (isUuid) {
            Json::ondemand::array array;
            if (v.get_array().get(array) != simdjson::SUCCESS)
                return false;
            found->ids.clear();
            found->idsAreStrings = true;
            slot->kind = Slot::Array;
            for (auto element : array) {
                value item;
                if (std::move(element).get(item) != simdjson::SUCCESS)
                    return false;
                json_type itemType;
                if (item.type().get(itemType) != simdjson::SUCCESS)
                    return false;
                if (itemType != json_type::string) {
                    found->idsAreStrings = false;
                    if (!Json::skip(item, fieldDepth + 1))
                        return false;
                    continue;
                }
                std::string_view raw;
                if (!Json::rawString(item, raw) || !Json::unescape(raw, nullptr))
                    return false;
                found->ids.append(raw);
            }
            return true;
        }
        slot->kind = Slot::Other;
        return Json::skip(v, fieldDepth);
    default:
        slot->kind = Slot::Other;
        return Json::skip(v, fieldDepth);
    }
}

bool wholeNumber(const Slot& slot, qint64 low, qint64 high, qint64* out)
{
    if (slot.kind != Slot::Number)
        return false;
    const Json::Number& number = slot.number;
    if (number.isInteger) {
        if (number.integer < low || number.integer > high)
            return false;
        *out = number.integer;
        return true;
    }
    // Integral doubles count as whole numbers, as Qt's reader had them (1e2, 3.0).
    const double real = number.real;
    if (!(std::trunc(real) == real && real >= double(low) && real <= double(high)))
        return false;
    *out = qint64(real);
    return true;
}

bool realNumber(const Slot& slot, double* out)
{
    if (slot.kind != Slot::Number)
        return false;
    *out = slot.number.toDouble();
    return std::isfinite(*out);
}

bool within(double value, double limit)
{
    return std::isfinite(value) && std::abs(value) <= limit;
}

// The braced form of a uuid, as QUuid writes it: "{" 8-4-4-4-12 hexadecimal digits "}".
bool isBracedUuid(const QString& text)
{
    if (text.size() != 38 || text.at(0) != QLatin1Char('{') || text.at(37) != QLatin1Char('}'))
        return false;
    for (int i = 1; i < 37; ++i) {
        const ushort c = text.at(i).unicode();
        if (i == 9 || i == 14 || i == 19 || i == 24) {
            if (c != '-')
                return false;
        } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) {
            return false;
        }
    }
    return true;
}

bool uuidText(std::string_view raw, QString* out)
{
    // 38 characters; a longer raw text is either escaped or no uuid.
    bool longer = false;
    return raw.size() <= 38 * 6 && Json::unescape(raw, out, 38, &longer) && !longer && isBracedUuid(*out);
}

bool text(const Slot& slot, int maxLength, QString* out)
{
    bool longer = false;
    return slot.kind == Slot::String && Json::unescape(slot.raw, out, maxLength, &longer) && !longer;
}

// An address another hub asks this one to fetch: only from the web, never a local file or
// another kind of resource.
bool isWebAddress(const QString& text)
{
    const QUrl url(text, QUrl::TolerantMode);
    const QString scheme = url.scheme();
    return url.isValid() && (scheme == QLatin1String("https") || scheme == QLatin1String("http"))
           && !url.host().isEmpty();
}

Result malformed(QByteArray* reason, const char* key)
{
    if (reason)
        *reason = key;
    return Result::Malformed;
}

// The shape a command names, or the shapes of a selection's command: each a well-formed id.
bool readIds(const Found& found, RealTimeCommand* read)
{
    if (!RealTimeCommand::namesSelection(read->action))
        return found.uuid.kind == Slot::String && uuidText(found.uuid.raw, &read->uuid);
    if (found.uuid.kind != Slot::Array || !found.idsAreStrings)
        return false;
    read->ids.reserve(found.ids.size());
    for (std::string_view raw : found.ids) {
        QString id;
        if (!uuidText(raw, &id))
            return false;
        read->ids.append(id);
    }
    return true;
}

Result readDocument(const char* data, std::size_t size, RealTimeCommand* command, QByteArray* reason)
{
    Json::Document document(data, size);
    Json::ondemand::object root;
    if (!document.object(root))
        return Result::NotAnObject;
    Found found;
    for (auto entry : root) {
        Json::ondemand::field field;
        std::string_view key;
        if (std::move(entry).get(field) != simdjson::SUCCESS || !Json::keyText(Json::rawKey(field), &key))
            return Result::NotAnObject;
        Slot* slot = found.slot(key);
        const bool ok = slot ? readSlot(field.value(), slot, &found, slot == &found.uuid)
                             : Json::skip(field.value(), fieldDepth);
        if (!ok)
            return Result::NotAnObject;
    }
    if (!document.atEnd())
        return Result::NotAnObject;

    // Any whole number is an action, known or not; anything else makes no command.
    if (found.action.kind != Slot::Number)
        return malformed(reason, "action");
    const Json::Number& action = found.action.number;
    if (!action.isInteger && std::trunc(action.real) != action.real)
        return malformed(reason, "action");
    const double number = action.isInteger ? double(action.integer) : action.real;
    if (number < 0 || number >= actionCount)
        return Result::UnknownAction;
    const int code = int(number);

    RealTimeCommand read;
    read.action = RealTimeAction(code);
    const unsigned keys = keysOf[code];

    if (!readIds(found, &read))
        return malformed(reason, "uuid");

    qint64 whole = 0;
    if (keys & Type) {
        if (!wholeNumber(found.type, 0, MoxelTypes::MAX_SHAPE_TYPE - 1, &whole))
            return malformed(reason, "type");
        read.type = int(whole);
    }
    if (keys & (X | Y)) {
        // A drag step's offset is the difference of two positions.
        const double limit = read.action == RealTimeAction::PositionMultiple ? 2 * ShapeJson::maxCoordinate
                                                                             : ShapeJson::maxCoordinate;
        double x = 0;
        double y = 0;
        if (!realNumber(found.x, &x) || !within(x, limit))
            return malformed(reason, "x");
        if (!realNumber(found.y, &y) || !within(y, limit))
            return malformed(reason, "y");
        read.position = QPointF(x, y);
    }
    if (keys & (Width | Height)) {
        double width = 0;
        double height = 0;
        if (!realNumber(found.width, &width) || width < 0 || width > ShapeJson::maxExtent)
            return malformed(reason, "width");
        if (!realNumber(found.height, &height) || height < 0 || height > ShapeJson::maxExtent)
            return malformed(reason, "height");
        read.size = QSizeF(width, height);
    }
    if (keys & Rotate) {
        if (!realNumber(found.rotate, &read.rotation) || !ShapeJson::isRotation(read.rotation))
            return malformed(reason, "rotate");
    }
    if (keys & Scale) {
        if (!realNumber(found.scale, &read.scale) || !ShapeJson::isScale(read.scale))
            return malformed(reason, "scale");
    }
    if (keys & TextKey) {
        if (!text(found.text, ShapeJson::maxTextLength, &read.text))
            return malformed(reason, "text");
    }
    if (keys & LineColor) {
        if (!wholeNumber(found.lineColor, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(), &whole))
            return malformed(reason, "line-color");
        read.lineColor = qint32(whole);
    }
    if (keys & BrushColor) {
        if (!wholeNumber(found.brushColor, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(), &whole))
            return malformed(reason, "brush-color");
        read.brushColor = qint32(whole);
    }
    if (keys & LineWidth) {
        if (!wholeNumber(found.lineWidth, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), &whole))
            return malformed(reason, "line-width");
        // Lowered as the shape reader lowers it.
        read.lineWidth = int(std::min<qint64>(whole, ShapeJson::maxLineWidth));
    }
    if (keys & Url) {
        if (!text(found.url, ShapeJson::maxStringLength, &read.url) || !isWebAddress(read.url))
            return malformed(reason, "url");
    }
    if (keys & CreationTs) {
        if (!wholeNumber(found.creationTs, qint64(-ShapeJson::maxDate), qint64(ShapeJson::maxDate), &whole))
            return malformed(reason, "creationTs");
        read.creationTs = whole;
    }
    if (keys & ExternalUuid) {
        if (!text(found.externalUuid, ShapeJson::maxStringLength, &read.externalId) || read.externalId.isEmpty())
            return malformed(reason, "external-uuid");
    }
    // Who sent it and for which board, when it says so: absent keys are no fault, another kind is.
    if (found.hub.kind != Slot::Absent && !text(found.hub, maxNameLength, &read.origin))
        return malformed(reason, "hub");
    if (found.board.kind != Slot::Absent && !text(found.board, maxNameLength, &read.board))
        return malformed(reason, "board");
    *command = std::move(read);
    return Result::Decoded;
}

} // namespace

QByteArray encode(const RealTimeCommand& command)
{
    const int code = int(command.action);
    if (code < 0 || code >= actionCount)
        return QByteArray();
    const unsigned keys = keysOf[code];
    // The keys in ascending order.
    Writer out;
    out.open();
    out.key("action");
    out.integer(code);
    if (!command.board.isEmpty()) {
        out.key("board");
        out.string(command.board);
    }
    if (keys & BrushColor) {
        out.key("brush-color");
        out.integer(command.brushColor);
    }
    if (keys & CreationTs) {
        out.key("creationTs");
        out.integer(command.creationTs);
    }
    if (keys & ExternalUuid) {
        out.key("external-uuid");
        out.string(command.externalId);
    }
    if (keys & Height) {
        out.key("height");
        out.number(command.size.height());
    }
    if (!command.origin.isEmpty()) {
        out.key("hub");
        out.string(command.origin);
    }
    if (keys & LineColor) {
        out.key("line-color");
        out.integer(command.lineColor);
    }
    if (keys & LineWidth) {
        out.key("line-width");
        out.integer(command.lineWidth);
    }
    if (keys & Rotate) {
        out.key("rotate");
        out.number(command.rotation);
    }
    if (keys & Scale) {
        out.key("scale");
        out.number(command.scale);
    }
    if (keys & TextKey) {
        out.key("text");
        out.string(command.text);
    }
    if (keys & Type) {
        out.key("type");
        out.integer(command.type);
    }
    if (keys & Url) {
        out.key("url");
        out.string(command.url);
    }
    out.key("uuid");
    if (RealTimeCommand::namesSelection(command.action))
        out.strings(command.ids);
    else
        out.string(command.uuid);
    if (keys & Width) {
        out.key("width");
        out.number(command.size.width());
    }
    if (keys & X) {
        out.key("x");
        out.number(command.position.x());
    }
    if (keys & Y) {
        out.key("y");
        out.number(command.position.y());
    }
    return out.close();
}

Result decode(const QByteArray& utf8, RealTimeCommand* command, QByteArray* reason)
{
    if (utf8.size() > maxCommandBytes)
        return Result::TooLong;
    return readDocument(utf8.constData(), std::size_t(utf8.size()), command, reason);
}

Result decode(const QString& text, RealTimeCommand* command, QByteArray* reason)
{
    // Every UTF-16 unit is at least one byte of UTF-8.
    if (text.size() > maxCommandBytes)
        return Result::TooLong;
    return decode(text.toUtf8(), command, reason);
}

} // namespace RealTimeCodec
