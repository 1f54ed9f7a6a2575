#include "tests/common/TestEnvironment.h"
#include "xmpp/StanzaDepthGuard.h"

#include <QTest>

using xmpp::StanzaDepthGuard;

namespace {

const QByteArray kHeader = QByteArrayLiteral("<stream:stream xmlns='jabber:client' xmlns:stream='http://etherx.jabber.org/streams'"
                                             " from='xmpp.tessary.test' id='s1' version='1.0'>");

QByteArray repeated(const char* text, int count)
{
    return QByteArray(text).repeated(count);
}

// An "iq" holding a chain of elements: the stanza is levels deep, the "iq" the first.
QByteArray stanza(int levels, const QByteArray& inside = QByteArray())
{
    return "<iq type='set' id='n" + QByteArray::number(levels) + "'>" + repeated("<x>", levels - 1) + inside
        + repeated("</x>", levels - 1) + "</iq>";
}

} // namespace

// The nesting count in front of the library's reader: what passes, what is dropped whole, and
// that markup which opens or closes nothing is not counted, however the bytes are split.
class TestStanzaDepthGuard : public QObject
{
    Q_OBJECT

private slots:
    void filter_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("expected");
        const int limit = StanzaDepthGuard::kMaxStanzaDepth;
        const QByteArray atLimit = stanza(limit);
        const QByteArray next = "<iq type='result' id='next'/>";

        const QByteArray stream = "<?xml version='1.0'?>" + kHeader + "<stream:features/>" + next + " \n"
            + "<message><body>a &lt; b</body></message></stream:stream>";
        QTest::newRow("a stream passes as it is") << stream << stream;
        QTest::newRow("a stanza at the limit passes") << kHeader + atLimit << kHeader + atLimit;
        QTest::newRow("one level beyond is dropped, the next stanza passes")
            << kHeader + stanza(limit + 1) + next << kHeader + next;
        QTest::newRow("20,000 levels are dropped") << kHeader + stanza(20000) + next << kHeader + next;
        const QByteArray empties = stanza(limit - 1, repeated("<y/><y a='1' />", 300));
        QTest::newRow("empty-element tags close themselves") << kHeader + empties << kHeader + empties;

        // What must not count: tags inside attribute values, comments, CDATA, instructions.
        const QByteArray quoted = "<iq a='/>' b=\"</iq></x>\" c='<x>'>" + repeated("<x>", limit) + repeated("</x>", limit) + "</iq>";
        QTest::newRow("markup inside attribute values closes nothing") << kHeader + quoted + next << kHeader + next;
        const QByteArray cdata = stanza(limit / 2 + 1, "<![CDATA[" + repeated("</x>", limit) + "]]>" + repeated("<x>", limit / 2) + repeated("</x>", limit / 2));
        QTest::newRow("end tags inside CDATA close nothing") << kHeader + cdata + next << kHeader + next;
        const QByteArray comment = stanza(limit, "<!-- " + repeated("<x>", 10) + " - -- --->");
        QTest::newRow("start tags inside a comment open nothing") << kHeader + comment << kHeader + comment;
        const QByteArray instruction = stanza(limit, "<?x " + repeated("<x>", 10) + " ? ?>");
        QTest::newRow("start tags inside an instruction open nothing") << kHeader + instruction << kHeader + instruction;
        const QByteArray declaration = "<!DOCTYPE x [<!ENTITY e '<x>'>]>";
        QTest::newRow("a declaration's brackets hold its markup")
            << declaration + kHeader + atLimit << declaration + kHeader + atLimit;

        // The stream's root opens the level every stanza starts from, also when the stream restarts.
        QTest::newRow("a restarted stream keeps the level")
            << kHeader + "<proceed/>" + kHeader + atLimit + stanza(limit + 1) << kHeader + "<proceed/>" + kHeader + atLimit;
        const QByteArray rootInside = "<iq>" + repeated("<stream:stream>", limit) + repeated("</stream:stream>", limit) + "</iq>";
        QTest::newRow("the root's name inside a stanza is an element") << kHeader + rootInside + next << kHeader + next;
    }

    void filter()
    {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, expected);
        for (const int chunk : { int(input.size()), 1, 7 }) {
            StanzaDepthGuard guard;
            QByteArray output;
            for (int i = 0; i < input.size(); i += chunk)
                output += guard.filter(input.mid(i, chunk));
            QVERIFY2(output == expected, qPrintable(QStringLiteral("in chunks of %1 bytes").arg(chunk)));
        }
    }

    // A stanza reaches the library only once whole; between stanzas nothing waits.
    void partialStanzaWaits()
    {
        StanzaDepthGuard guard;
        QCOMPARE(guard.filter(kHeader + " <iq><x>"), kHeader + " ");
        QCOMPARE(guard.filter("</x>"), QByteArray());
        QCOMPARE(guard.filter("</iq> <iq/>"), QByteArray("<iq><x></x></iq> <iq/>"));
        // A new connection forgets the stanza begun on the old one.
        QCOMPARE(guard.filter("<iq>"), QByteArray());
        guard.reset();
        QCOMPARE(guard.filter(kHeader + "<iq/>"), kHeader + "<iq/>");
    }
};

TESSARY_TEST_MAIN(TestStanzaDepthGuard, QCoreApplication)
#include "tst_stanzadepthguard.moc"
