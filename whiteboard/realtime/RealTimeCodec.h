#pragma once

#include "whiteboard/realtime/RealTimeCommand.h"

#include <QByteArray>
#include <QString>

// Live commands as text: one compact JSON object (no white space), its keys in ascending order,
// each action with exactly its own keys. Numbers are written as Qt's JSON writer writes them
// (integral values without a fraction, others in their shortest exact form), strings in UTF-8
// with Qt's escapes, so a command is byte for byte what any hub on the board writes.
//
// Reading treats the text as coming from an unknown peer: it is refused whole, before anything is
// read, when it is longer than maxCommandBytes, and otherwise read with the program's JSON reader
// (bounded nesting, nothing kept that is not needed). A command is only accepted with every key
// its action needs, each of the right kind and within the ranges of a stored shape; there is no
// default for a missing key, so a command without "action" is never taken for action 0.
//
// No logging here: the caller says what it drops. Any thread.
namespace RealTimeCodec {

// The largest command, in UTF-8 bytes, that is written or read: the real-time client carries
// nothing larger either. A pen point is about 110 bytes; the largest real command, a text edit,
// stays far below unless the text itself is huge (it is stored in the cloud all the same).
constexpr int maxCommandBytes = 256 * 1024;

enum class Result {
    Decoded,
    // Longer than maxCommandBytes: not read at all.
    TooLong,
    // Not JSON, or JSON that is no object.
    NotAnObject,
    // An object whose "action" is a whole number outside 0 to 19: a command of a newer hub, left
    // alone.
    UnknownAction,
    // An object that is no command: "action" missing or no whole number, a key of its action
    // missing, of the wrong kind or out of range.
    Malformed
};

// The command's text, or an empty text when it would be longer than maxCommandBytes (it is not
// built past that length) or holds a number that is not finite.
QByteArray encode(const RealTimeCommand& command);

// Reads one command. On Malformed, *reason (when given) names the key at fault.
Result decode(const QByteArray& utf8, RealTimeCommand* command, QByteArray* reason = nullptr);
// The same for text as the socket.io client hands it over: a text with more UTF-16 units than
// maxCommandBytes is refused before it is converted.
Result decode(const QString& text, RealTimeCommand* command, QByteArray* reason = nullptr);

} // namespace RealTimeCodec
