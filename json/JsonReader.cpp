#include "json/JsonReader.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>
#include <cstring>
#include <limits>

namespace Json {

// A parser and the padded copy of the text it reads. A thread keeps one between documents;
// after a large document both are given back, so that one big answer does not pin its memory.
struct ParserState
{
    ondemand::parser parser;
    std::unique_ptr<char[]> buffer;
    std::size_t capacity = 0;
    bool busy = false;
};

namespace {

constexpr std::size_t keptCapacity = std::size_t(4) << 20;

ParserState& threadParser()
{
    static thread_local ParserState state;
    return state;
}

// Where a key with escapes is unescaped, for a comparison that follows at once.
struct KeyScratch
{
    QString key;
    std::string utf8;
};

KeyScratch& keyScratch()
{
    static thread_local KeyScratch scratch;
    return scratch;
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Qt's reader refused a number that is not zero but rounds to it.
bool hasNonZeroDigit(std::string_view token)
{
    for (char c : token) {
        if (c == 'e' || c == 'E' || isSpace(c))
            break;
        if (c >= '1' && c <= '9')
            return true;
    }
    return false;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// One UTF-16 unit for an escape, as Qt's reader read it: \uXXXX exactly as written (a lone
// surrogate included), the usual single-letter escapes, and any other ASCII character as itself.
// *at points at the backslash and moves past the escape.
bool escapeUnit(const char*& at, const char* end, char16_t* unit)
{
    ++at;
    if (at >= end)
        return false;
    const unsigned char escaped = static_cast<unsigned char>(*at++);
    switch (escaped) {
    case 'b': *unit = 0x08; return true;
    case 'f': *unit = 0x0c; return true;
    case 'n': *unit = 0x0a; return true;
    case 'r': *unit = 0x0d; return true;
    case 't': *unit = 0x09; return true;
    case 'u': {
        if (end - at < 4)
            return false;
        char16_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = hexValue(at[i]);
            if (digit < 0)
                return false;
            value = char16_t((value << 4) | digit);
        }
        at += 4;
        *unit = value;
        return true;
    }
    default:
        // A byte of a multi-byte character after the backslash made Qt's reader fail on the rest
        // of that character.
        if (escaped >= 0x80)
            return false;
        *unit = escaped;
        return true;
    }
}

// The UTF-16 units of one character of valid UTF-8; *at moves past it.
int utf8Units(const char*& at, char16_t units[2])
{
    const unsigned char lead = static_cast<unsigned char>(*at);
    if (lead < 0x80) {
        units[0] = lead;
        at += 1;
        return 1;
    }
    const auto cont = [&](int i) { return char32_t(static_cast<unsigned char>(at[i]) & 0x3f); };
    if (lead < 0xe0) {
        units[0] = char16_t(((lead & 0x1f) << 6) | cont(1));
        at += 2;
        return 1;
    }
    if (lead < 0xf0) {
        units[0] = char16_t(((lead & 0x0f) << 12) | (cont(1) << 6) | cont(2));
        at += 3;
        return 1;
    }
    const char32_t code = ((lead & 0x07) << 18) | (cont(1) << 12) | (cont(2) << 6) | cont(3);
    at += 4;
    units[0] = char16_t(0xd800 + ((code - 0x10000) >> 10));
    units[1] = char16_t(0xdc00 + ((code - 0x10000) & 0x3ff));
    return 2;
}

// The number of UTF-16 units of valid UTF-8 without escapes.
qsizetype utf16Length(std::string_view text)
{
    qsizetype units = 0;
    for (char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if ((byte & 0xc0) != 0x80)
            ++units;
        if (byte >= 0xf0)
            ++units;
    }
    return units;
}

} // namespace

Document::Document(const QByteArray& text)
{
    _start(text.constData(), std::size_t(text.size()));
}

Document::Document(const char* data, std::size_t size)
{
    _start(data, size);
}

void Document::_start(const char* data, std::size_t size)
{
    m_state = &threadParser();
    if (m_state->busy) {
        m_own = std::make_unique<ParserState>();
        m_state = m_own.get();
    }
    ParserState& state = *m_state;
    state.busy = true;
    if (size >= 3 && std::memcmp(data, "\xef\xbb\xbf", 3) == 0) {
        data += 3;
        size -= 3;
    }
    m_size = size;
    // simdjson reads up to SIMDJSON_PADDING bytes past the end of the text.
    const std::size_t needed = size + simdjson::SIMDJSON_PADDING;
    if (state.capacity < needed) {
        state.buffer.reset(new char[needed]);
        state.capacity = needed;
    }
    std::memcpy(state.buffer.get(), data, size);
    std::memset(state.buffer.get() + size, 0, simdjson::SIMDJSON_PADDING);
    m_ok = state.parser.iterate(simdjson::padded_string_view(state.buffer.get(), size, state.capacity)).get(m_document)
           == simdjson::SUCCESS;
}

Document::~Document()
{
    ParserState& state = *m_state;
    m_document = ondemand::document();
    if (state.capacity > keptCapacity) {
        state.buffer.reset();
        state.capacity = 0;
        state.parser = ondemand::parser();
    }
    state.busy = false;
}

bool Document::object(ondemand::object& root)
{
    return m_ok && m_document.get_object().get(root) == simdjson::SUCCESS;
}

bool Document::root(ondemand::value& value, bool* isObject)
{
    if (!m_ok || m_document.get_value().get(value) != simdjson::SUCCESS)
        return false;
    ondemand::json_type type;
    if (value.type().get(type) != simdjson::SUCCESS)
        return false;
    *isObject = type == ondemand::json_type::object;
    return *isObject || type == ondemand::json_type::array;
}

bool Document::atEnd()
{
    return m_document.current_location().error() == simdjson::OUT_OF_BOUNDS;
}

int Number::toInt(int defaultValue) const
{
    if (isInteger)
        return integer >= std::numeric_limits<int>::min() && integer <= std::numeric_limits<int>::max() ? int(integer)
                                                                                                          : defaultValue;
    if (std::trunc(real) == real && real >= std::numeric_limits<int>::min() && real <= std::numeric_limits<int>::max())
        return int(real);
    return defaultValue;
}

QJsonValue Number::toJsonValue() const
{
    return isInteger ? QJsonValue(integer) : QJsonValue(real);
}

bool readNumber(ondemand::value& value, Number& number)
{
    bool isNumber = false;
    return readNumber(value, number, &isNumber) && isNumber;
}

bool readNumber(ondemand::value& value, Number& number, bool* isNumber)
{
    const std::string_view token = value.raw_json_token();
    const char first = token.empty() ? '\0' : token.front();
    *isNumber = first == '-' || (first >= '0' && first <= '9');
    if (!*isNumber)
        return true;
    ondemand::number parsed;
    if (value.get_number().get(parsed) != simdjson::SUCCESS) {
        // An integer beyond 64 bits: a double, as Qt's reader read it.
        double real = 0;
        if (value.get_double().get(real) != simdjson::SUCCESS)
            return false;
        number = Number { false, 0, real };
        return true;
    }
    switch (parsed.get_number_type()) {
    case ondemand::number_type::signed_integer:
        // Also "1.0e2"-like text is read as a double first; an integral double counts as an
        // integer in the end either way (toDouble, toInt, toJsonValue).
        number = Number { true, parsed.get_int64(), 0 };
        return true;
    case ondemand::number_type::unsigned_integer:
        // Beyond 64 signed bits an integer is read as a double, as Qt's reader read it.
        number = Number { false, 0, double(parsed.get_uint64()) };
        return true;
    case ondemand::number_type::floating_point_number:
        break;
    }
    const double real = parsed.get_double();
    // Qt's reader refused a number that is not zero but rounds to it.
    if (real == 0 && hasNonZeroDigit(token))
        return false;
    number = Number { false, 0, real };
    return true;
}

bool rawString(ondemand::value& value, std::string_view& raw)
{
    std::string_view token = value.raw_json_token();
    ondemand::raw_json_string checked;
    if (value.get_raw_json_string().get(checked) != simdjson::SUCCESS)
        return false;
    while (!token.empty() && isSpace(token.back()))
        token.remove_suffix(1);
    if (token.size() < 2)
        return false;
    raw = token.substr(1, token.size() - 2);
    return true;
}

std::string_view rawKey(ondemand::field& field)
{
    const char* start = field.key().raw();
    const char* at = start;
    // The parser has checked that the key ends; only an escaped quote does not end it.
    while (*at != '"')
        at += *at == '\\' ? 2 : 1;
    return std::string_view(start, std::size_t(at - start));
}

bool unescape(std::string_view raw, QString* out, qsizetype maxUnits, bool* longer)
{
    if (longer)
        *longer = false;
    const bool escaped = std::memchr(raw.data(), '\\', raw.size()) != nullptr;
    if (!escaped) {
        if (maxUnits >= 0 && qsizetype(raw.size()) > maxUnits && utf16Length(raw) > maxUnits) {
            if (longer)
                *longer = true;
            if (out)
                out->clear();
            return true;
        }
        if (out)
            *out = QString::fromUtf8(raw.data(), int(raw.size()));
        return true;
    }

    // Never more units than bytes.
    const qsizetype room = maxUnits >= 0 ? std::min<qsizetype>(maxUnits, qsizetype(raw.size())) : qsizetype(raw.size());
    QString text;
    if (out)
        text.resize(int(room));
    char16_t* write = out ? reinterpret_cast<char16_t*>(text.data()) : nullptr;
    qsizetype count = 0;
    const char* at = raw.data();
    const char* end = raw.data() + raw.size();
    while (at < end) {
        char16_t units[2];
        int n = 1;
        if (*at == '\\') {
            if (!escapeUnit(at, end, &units[0]))
                return false;
        } else {
            n = utf8Units(at, units);
        }
        for (int i = 0; i < n; ++i, ++count)
            if (write && count < room)
                write[count] = units[i];
    }
    if (maxUnits >= 0 && count > maxUnits) {
        if (longer)
            *longer = true;
        if (out)
            out->clear();
        return true;
    }
    if (out) {
        text.resize(int(count));
        *out = std::move(text);
    }
    return true;
}

bool keyText(std::string_view raw, std::string_view* key)
{
    if (std::memchr(raw.data(), '\\', raw.size()) == nullptr) {
        *key = raw;
        return true;
    }
    KeyScratch& scratch = keyScratch();
    if (!unescape(raw, &scratch.key))
        return false;
    scratch.utf8 = scratch.key.toStdString();
    *key = scratch.utf8;
    return true;
}

bool skip(ondemand::value& value, int depth)
{
    ondemand::json_type type;
    if (value.type().get(type) != simdjson::SUCCESS)
        return false;
    switch (type) {
    case ondemand::json_type::array: {
        ondemand::array array;
        if (depth > maxDepth || value.get_array().get(array) != simdjson::SUCCESS)
            return false;
        for (auto element : array) {
            ondemand::value item;
            if (std::move(element).get(item) != simdjson::SUCCESS || !skip(item, depth + 1))
                return false;
        }
        return true;
    }
    case ondemand::json_type::object: {
        ondemand::object object;
        if (depth > maxDepth || value.get_object().get(object) != simdjson::SUCCESS)
            return false;
        for (auto entry : object) {
            ondemand::field field;
            if (std::move(entry).get(field) != simdjson::SUCCESS)
                return false;
            std::string_view key;
            if (!keyText(rawKey(field), &key))
                return false;
            if (!skip(field.value(), depth + 1))
                return false;
        }
        return true;
    }
    case ondemand::json_type::number: {
        Number number;
        return readNumber(value, number);
    }
    case ondemand::json_type::string: {
        std::string_view raw;
        return rawString(value, raw) && unescape(raw, nullptr);
    }
    case ondemand::json_type::boolean: {
        bool flag = false;
        return value.get_bool().get(flag) == simdjson::SUCCESS;
    }
    case ondemand::json_type::null: {
        bool isNull = false;
        return value.is_null().get(isNull) == simdjson::SUCCESS && isNull;
    }
    }
    return false;
}

bool build(ondemand::value& value, int depth, std::size_t maxStringBytes, QJsonValue* out, int* dropped)
{
    ondemand::json_type type;
    if (value.type().get(type) != simdjson::SUCCESS)
        return false;
    switch (type) {
    case ondemand::json_type::array: {
        ondemand::array array;
        if (depth > maxDepth || value.get_array().get(array) != simdjson::SUCCESS)
            return false;
        QJsonArray result;
        for (auto element : array) {
            ondemand::value item;
            QJsonValue built;
            if (std::move(element).get(item) != simdjson::SUCCESS || !build(item, depth + 1, maxStringBytes, &built, dropped))
                return false;
            result.append(built);
        }
        *out = result;
        return true;
    }
    case ondemand::json_type::object: {
        ondemand::object object;
        if (depth > maxDepth || value.get_object().get(object) != simdjson::SUCCESS)
            return false;
        QJsonObject result;
        for (auto entry : object) {
            ondemand::field field;
            if (std::move(entry).get(field) != simdjson::SUCCESS)
                return false;
            QString key;
            QJsonValue built;
            if (!unescape(rawKey(field), &key) || !build(field.value(), depth + 1, maxStringBytes, &built, dropped))
                return false;
            // A repeated key keeps its last value.
            result.insert(key, built);
        }
        *out = result;
        return true;
    }
    case ondemand::json_type::number: {
        Number number;
        if (!readNumber(value, number))
            return false;
        *out = number.toJsonValue();
        return true;
    }
    case ondemand::json_type::string: {
        std::string_view raw;
        if (!rawString(value, raw))
            return false;
        if (raw.size() > maxStringBytes) {
            if (!unescape(raw, nullptr))
                return false;
            ++*dropped;
            *out = QJsonValue(QJsonValue::Null);
            return true;
        }
        QString text;
        if (!unescape(raw, &text))
            return false;
        *out = text;
        return true;
    }
    case ondemand::json_type::boolean: {
        bool flag = false;
        if (value.get_bool().get(flag) != simdjson::SUCCESS)
            return false;
        *out = flag;
        return true;
    }
    case ondemand::json_type::null: {
        bool isNull = false;
        if (value.is_null().get(isNull) != simdjson::SUCCESS || !isNull)
            return false;
        *out = QJsonValue(QJsonValue::Null);
        return true;
    }
    }
    return false;
}

} // namespace Json
