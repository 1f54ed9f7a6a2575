#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include <simdjson.h>

#include <cstddef>
#include <memory>
#include <string_view>

// JSON text read with simdjson's On-Demand parser, value for value as Qt 5.15's own text reader
// read it, so that records and shapes read the same as before: a number that looks like an
// integer and fits 64 bits is an integer, every other number a double, and an integral double
// counts as an integer (-0 reads as 0); a string keeps a lone UTF-16 surrogate written as \uXXXX
// and reads an unknown escape such as \q as the character itself; a repeated key keeps its last
// value; a leading byte-order mark is skipped. Qt's reader also let through a few things that are
// not JSON and that no writer of ours produces (a raw control character in a string, ".5", "1."):
// those are refused here.
//
// Nothing of a document is kept but what its reader takes: values are read as they come, a
// container nested deeper than maxDepth refuses the document, and the readers of the records and
// shapes cap what they keep before they copy it. Every reader runs on any thread; each thread
// keeps its own parser between documents.
namespace Json {

namespace ondemand = simdjson::ondemand;

// Nothing this program reads nests deeper than 6; Qt's reader allowed 1024.
constexpr int maxDepth = 64;

struct ParserState;

// A document being read. The text must outlive it. It uses the calling thread's parser, or a
// parser of its own while another document of the thread is being read.
class Document
{
public:
    explicit Document(const QByteArray& text);
    Document(const char* data, std::size_t size);
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // The root value must be an object; false when the text is no JSON or holds something else.
    bool object(ondemand::object& root);
    // The root value: an object or an array, as Qt's reader demanded; false otherwise.
    bool root(ondemand::value& value, bool* isObject);
    // True when nothing but white space follows the root value; call it after reading the root.
    bool atEnd();

private:
    void _start(const char* data, std::size_t size);

    std::unique_ptr<ParserState> m_own;
    ParserState* m_state = nullptr;
    bool m_ok = false;
    ondemand::document m_document;
    std::size_t m_size = 0;
};

// A number as Qt's reader kept it.
struct Number
{
    bool isInteger = false;
    qint64 integer = 0;
    double real = 0;

    // QJsonValue::toDouble: an integer converted, -0 as 0.
    double toDouble() const { return isInteger ? double(integer) : (real == 0 ? 0.0 : real); }
    // QJsonValue::toInt: an integral value within int, otherwise the default.
    int toInt(int defaultValue) const;
    // The QJsonValue Qt's reader made of it.
    QJsonValue toJsonValue() const;
};

// Reads a number; false for the text Qt's reader refused too (syntax, overflow, a non-zero number
// that rounds to 0).
bool readNumber(ondemand::value& value, Number& number);
// The same when the value may be something else: *isNumber tells, and another value is left
// unread for the caller.
bool readNumber(ondemand::value& value, Number& number, bool* isNumber);

// A string value's raw text between its quotes, escapes still in it; the value is consumed.
bool rawString(ondemand::value& value, std::string_view& raw);
// The raw text of a key between its quotes.
std::string_view rawKey(ondemand::field& field);

// Unescapes raw string text as Qt's reader did. At most maxUnits UTF-16 units are kept in *out;
// *longer tells whether the text had more (it is still checked to its end). False for an escape
// Qt's reader refused. UTF-8 is valid already: the parser checks the whole text first.
bool unescape(std::string_view raw, QString* out, qsizetype maxUnits = -1, bool* longer = nullptr);
// The same, but only as far as telling whether the text is one of the ASCII names the caller
// knows: a raw key without escapes is compared as it is. *key is only valid until the next call
// on this thread.
bool keyText(std::string_view raw, std::string_view* key);

// Reads and checks a value the caller has no use for, to its end: a document Qt's reader refused
// is refused here too, wherever the fault is. depth is the value's own nesting level (the root
// object's fields are at 1).
bool skip(ondemand::value& value, int depth);

// A whole value as Qt's reader would have built it. Strings longer than maxStringBytes (raw, in
// bytes) become null and are counted in *dropped, so an oversized string never reaches memory.
bool build(ondemand::value& value, int depth, std::size_t maxStringBytes, QJsonValue* out, int* dropped);

} // namespace Json
