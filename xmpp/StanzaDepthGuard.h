#pragma once

#include <QByteArray>
#include <QObject>

class QSslSocket;
class QXmppClient;

namespace xmpp {

// Stands between the XMPP library's socket and its stream reader. The library builds the document
// tree of what arrives, and copies an unknown stanza's tree, by recursion: a stanza nested some
// ten thousand levels deep, which any account of the server may send us, overflows the stack.
// The guard counts the nesting as the bytes arrive, before anything is parsed, drops a stanza
// nested deeper than kMaxStanzaDepth whole (with a log line), and hands the library every other
// stanza once it is complete. What lies between stanzas (the stream header, white-space pings,
// the stream's end) passes at once. The connection goes on.
//
// Counting needs no parser: start tags, end tags, empty-element tags, and the comments, CDATA
// sections, processing instructions and declarations inside which "<" and ">" mean nothing.
// Malformed input is counted as far as it reads; the library refuses it where it goes wrong.
class StanzaDepthGuard : public QObject
{
    Q_OBJECT

public:
    // Levels of one stanza, its own element the first. The hub's stanzas nest 5 deep at most; the
    // library's recursion costs far less than a thread's stack at this depth.
    static constexpr int kMaxStanzaDepth = 128;

    // Puts a guard (a child of the library's stream) in front of the client's reader. False, with
    // nothing changed, when the library is not built the way the guard expects.
    static bool install(QXmppClient* client);

    explicit StanzaDepthGuard(QObject* parent = nullptr);

    // Takes bytes as they arrive and returns those the library may read now, in order.
    QByteArray filter(const QByteArray& incoming);
    // A new connection or encrypted stream: what came before is gone.
    void reset();
    // False while the beginning of a stanza waits for the rest.
    bool holdsNothing() const;

private:
    enum class Lexer { Text, Markup, TagName, InTag, AttributeValue, EndTag, Bang, Comment, CData, Declaration, Instruction };
    enum class Step { Within, UnitEnd, TooDeep };

    Step _step(char c);
    Step _inTag(char c);
    // The end of a comment, CDATA section, instruction or declaration.
    Step _markupEnd();
    void _logDropped() const;
    void _pass(QSslSocket* socket, QObject* stream);

    Lexer m_lexer = Lexer::Text;
    // Open elements, the stream's root the first.
    qint64 m_depth = 0;
    // A unit runs from a "<" between stanzas to the end of what it opens; it passes whole or not at all.
    bool m_inUnit = false;
    qint64 m_unitBase = 0;
    bool m_dropping = false;
    QByteArray m_unit;
    // The tag being read.
    qint64 m_depthBeforeTag = 0;
    QByteArray m_tagName;
    bool m_slash = false;
    char m_quote = 0;
    QByteArray m_bang;
    int m_repeats = 0;
};

} // namespace xmpp
