/*
 * Filters the incoming XMPP bytes by nesting depth before the library parses them. install
 * replaces the library's own readyRead connection with _pass, which peeks at the socket, runs the
 * bytes through filter and then invokes the library's reader. filter drives a
 * character-by-character lexer that tracks the depth and reports where a unit ends or becomes too
 * deep. Lexer state, depth and the kept part of a unit survive between calls, so a stanza may
 * arrive in any number of pieces.
 */
#include "xmpp/StanzaDepthGuard.h"

#include <QMetaObject>
#include <QRegularExpression>
#include <QSslSocket>
#include <QXmppClient.h>
#include <QXmppOutgoingClient.h>
#include <QtDebug>

#include <cstring>

namespace xmpp {

namespace {

// The library's stream reader: a private slot of its stream, connected to the socket's readyRead.
constexpr char kReaderSlot[] = "_q_socketReadyRead";

const QByteArray kStreamRoot = QByteArrayLiteral("stream:stream");
const QByteArray kCommentOpening = QByteArrayLiteral("--");
const QByteArray kCDataOpening = QByteArrayLiteral("[CDATA[");

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

bool StanzaDepthGuard::install(QXmppClient* client)
{
    auto* stream = client->findChild<QXmppOutgoingClient*>(QString(), Qt::FindDirectChildrenOnly);
    auto* socket = stream ? stream->findChild<QSslSocket*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    // The order matters: the slot is looked up before the disconnect, so a failed lookup leaves
    // the library's reader connected. The disconnect itself must succeed, or the library could
    // read bytes the guard has not yet seen.
    if (!socket || stream->metaObject()->indexOfSlot(QByteArray(kReaderSlot) + "()") < 0
        || !QObject::disconnect(socket, &QIODevice::readyRead, stream, nullptr))
        return false;
    auto* guard = new StanzaDepthGuard(stream);
    connect(socket, &QIODevice::readyRead, guard, [guard, socket, stream] { guard->_pass(socket, stream); });
    // A half-read unit or an old depth must not be carried into the new stream, where it would
    // shift every count.
    connect(socket, &QAbstractSocket::connected, guard, &StanzaDepthGuard::reset);
    connect(socket, &QSslSocket::encrypted, guard, &StanzaDepthGuard::reset);
    return true;
}

StanzaDepthGuard::StanzaDepthGuard(QObject* parent)
    : QObject(parent)
{
}

void StanzaDepthGuard::reset()
{
    // The fields describing the current tag need no reset: the lexer sets them on entering the
    // states that read them.
    m_lexer = Lexer::Text;
    m_depth = 0;
    m_inUnit = false;
    m_unitBase = 0;
    m_dropping = false;
    m_unit.clear();
}

QByteArray StanzaDepthGuard::filter(const QByteArray& incoming)
{
    QByteArray ready;
    const char* const data = incoming.constData();
    const int size = incoming.size();
    // Start of the bytes seen but neither handed on, kept in m_unit nor dropped.
    int taken = 0;
    for (int i = 0; i < size; ++i) {
        // Text and attribute values change nothing until their end: skip to it.
        const bool plain = !m_inUnit || m_lexer == Lexer::Text || m_lexer == Lexer::AttributeValue;
        if (plain) {
            const char wanted = m_lexer == Lexer::AttributeValue ? m_quote : '<';
            const auto* found = static_cast<const char*>(std::memchr(data + i, wanted, size_t(size - i)));
            if (!found)
                break;
            i = int(found - data);
        }
        if (!m_inUnit) {
            // Bytes between units go straight out. The base is normally 1 inside an open stream
            // and 0 before its root.
            ready.append(data + taken, i - taken);
            taken = i;
            m_inUnit = true;
            m_unitBase = m_depth;
        }
        const Step step = _step(data[i]);
        // Deeper start tags of the same stanza report TooDeep again; the flag keeps it to one log
        // line. The unit is completed first because _logDropped searches it for the sender.
        if (step == Step::TooDeep && !m_dropping) {
            m_unit.append(data + taken, i + 1 - taken);
            _logDropped();
            m_unit.clear();
            m_dropping = true;
        }
        // The lexer keeps running through a dropped stanza to find its end, but its bytes are
        // marked as taken, so they reach neither ready nor m_unit.
        if (m_dropping)
            taken = i + 1;
        if (step == Step::UnitEnd) {
            if (!m_dropping) {
                m_unit.append(data + taken, i + 1 - taken);
                ready.append(m_unit);
            }
            taken = i + 1;
            m_unit.clear();
            m_inUnit = false;
            m_dropping = false;
        }
    }
    // The rest of the input passes when between units, waits in m_unit when inside one, and is
    // discarded when that unit is being dropped.
    if (!m_inUnit)
        ready.append(data + taken, size - taken);
    else if (!m_dropping)
        m_unit.append(data + taken, size - taken);
    return ready;
}

bool StanzaDepthGuard::holdsNothing() const
{
    // Also false while a unit is being dropped, although m_unit is empty then.
    return !m_inUnit;
}

StanzaDepthGuard::Step StanzaDepthGuard::_step(char c)
{
    switch (m_lexer) {
    case Lexer::Text:
        if (c == '<')
            m_lexer = Lexer::Markup;
        return Step::Within;
    case Lexer::Markup:
        if (c == '/') {
            m_lexer = Lexer::EndTag;
        } else if (c == '!') {
            m_lexer = Lexer::Bang;
            m_bang.clear();
        } else if (c == '?') {
            m_lexer = Lexer::Instruction;
            m_repeats = 0;
        } else {
            // A start tag: it counts from its first character, before anything can parse it.
            m_depthBeforeTag = m_depth++;
            m_tagName = QByteArray(1, c);
            m_slash = false;
            m_lexer = Lexer::TagName;
            // With a base of 1, the stanza's own tag brings the depth to 2, which is level 1.
            // Level 128 has depth 129 and passes; the tag that makes the depth 130 is level 129
            // and is too deep.
            if (m_depth - m_unitBase > kMaxStanzaDepth)
                return Step::TooDeep;
        }
        return Step::Within;
    case Lexer::TagName:
        // The character that ends the name also goes to _inTag, since it may already close the tag
        // or mark it as empty.
        if (isSpace(c) || c == '/' || c == '>') {
            m_lexer = Lexer::InTag;
            return _inTag(c);
        }
        // Enough to tell the stream's root from every other name.
        if (m_tagName.size() <= kStreamRoot.size())
            m_tagName.append(c);
        return Step::Within;
    case Lexer::InTag:
        return _inTag(c);
    case Lexer::AttributeValue:
        if (c == m_quote)
            m_lexer = Lexer::InTag;
        return Step::Within;
    case Lexer::EndTag:
        if (c != '>')
            return Step::Within;
        m_lexer = Lexer::Text;
        // An end tag with nothing open leaves the depth at 0.
        if (m_depth > 0)
            --m_depth;
        // Less than, not only equal: the stream's own end tag starts at base 1 and lowers the
        // depth to 0, and must end its unit too.
        return m_depth <= m_unitBase ? Step::UnitEnd : Step::Within;
    case Lexer::Bang:
        m_bang.append(c);
        if (m_bang == kCommentOpening) {
            m_lexer = Lexer::Comment;
            m_repeats = 0;
        } else if (m_bang == kCDataOpening) {
            m_lexer = Lexer::CData;
            m_repeats = 0;
        } else if (!kCommentOpening.startsWith(m_bang) && !kCDataOpening.startsWith(m_bang)) {
            // A declaration; its brackets hold what may contain ">".
            m_lexer = Lexer::Declaration;
            m_repeats = 0;
            // The same character is read again as part of the declaration, because it may be a
            // bracket or the closing ">".
            return _step(c);
        }
        return Step::Within;
    case Lexer::Comment:
        // m_repeats counts the dashes directly before this character, so more than two also close
        // the comment. The opening's own dashes are not counted.
        if (c == '>' && m_repeats >= 2)
            return _markupEnd();
        m_repeats = c == '-' ? m_repeats + 1 : 0;
        return Step::Within;
    case Lexer::CData:
        if (c == '>' && m_repeats >= 2)
            return _markupEnd();
        m_repeats = c == ']' ? m_repeats + 1 : 0;
        return Step::Within;
    case Lexer::Instruction:
        if (c == '>' && m_repeats > 0)
            return _markupEnd();
        m_repeats = c == '?' ? 1 : 0;
        return Step::Within;
    case Lexer::Declaration:
        // Here m_repeats is the bracket depth: a ">" between "[" and "]" finds it at 1 and is
        // passed over, and the first one after it returns to 0 ends the declaration.
        if (c == '[')
            ++m_repeats;
        else if (c == ']' && m_repeats > 0)
            --m_repeats;
        else if (c == '>' && m_repeats == 0)
            return _markupEnd();
        return Step::Within;
    }
    return Step::Within;
}

StanzaDepthGuard::Step StanzaDepthGuard::_inTag(char c)
{
    if (c == '"' || c == '\'') {
        m_quote = c;
        m_slash = false;
        m_lexer = Lexer::AttributeValue;
    } else if (c == '/') {
        // Holds only if nothing but white space follows before ">"; a quote or another character
        // clears it.
        m_slash = true;
    } else if (c == '>') {
        m_lexer = Lexer::Text;
        if (m_slash) {
            // An empty element closes itself: the depth returns to its value before the tag, which
            // ends the unit only if the element was the stanza itself.
            m_depth = m_depthBeforeTag;
            return m_depth <= m_unitBase ? Step::UnitEnd : Step::Within;
        }
        // The stream's root, or a new one when the stream restarts (after TLS, after sign-in),
        // opens no level for what follows; inside a stanza the name is an element like any other.
        if (m_depthBeforeTag <= 1 && m_tagName == kStreamRoot) {
            // The first root raises the depth from 0 to 1; a restarted one raises it from 1 to 2
            // and is put back, so the stanzas after either start from 1.
            m_depth = 1;
            return Step::UnitEnd;
        }
    } else if (!isSpace(c)) {
        m_slash = false;
    }
    return Step::Within;
}

StanzaDepthGuard::Step StanzaDepthGuard::_markupEnd()
{
    m_lexer = Lexer::Text;
    return m_depth <= m_unitBase ? Step::UnitEnd : Step::Within;
}

void StanzaDepthGuard::_logDropped() const
{
    // The sender, when the stanza's own tag has arrived and names one.
    static const QRegularExpression sender(QStringLiteral("\\sfrom\\s*=\\s*(['\"])([^'\"]*)\\1"));
    // Stopping at the first ">" keeps a child's attribute from being taken for the sender, and the
    // 4096-byte cut bounds the search in a very long tag.
    const int tagEnd = m_unit.indexOf('>');
    const QRegularExpressionMatch match =
        sender.match(QString::fromUtf8(m_unit.left(tagEnd < 0 ? m_unit.size() : tagEnd).left(4096)));
    qWarning() << Q_FUNC_INFO << "Dropped a stanza nested deeper than" << kMaxStanzaDepth << "levels from"
               << (match.hasMatch() ? match.captured(2) : QStringLiteral("an unknown sender"));
}

void StanzaDepthGuard::_pass(QSslSocket* socket, QObject* stream)
{
    // Asked before filter changes the state: if a unit was waiting, ready may hold bytes that have
    // left the socket, so equal sizes would not prove equal content.
    const bool heldNothing = holdsNothing();
    // Peeking leaves the bytes in the socket, so input that passes unchanged needs no putting
    // back.
    const QByteArray incoming = socket->peek(socket->bytesAvailable());
    const QByteArray ready = filter(incoming);
    // Most often every byte passes as it came: the library reads them from the socket itself.
    if (!heldNothing || ready.size() != incoming.size()) {
        // Everything seen is removed first. ungetChar puts a byte in front of the others, hence
        // the loop from last to first: for "ab", b goes back and then a.
        socket->skip(incoming.size());
        if (ready.isEmpty())
            return;
        // The library reads whatever the socket holds: it gets back what it may read, in order.
        for (int i = ready.size() - 1; i >= 0; --i)
            socket->ungetChar(ready.at(i));
    }
    // The direct call runs the reader before _pass returns, while the socket holds what filter let
    // through.
    QMetaObject::invokeMethod(stream, kReaderSlot, Qt::DirectConnection);
}

} // namespace xmpp
