/*
 * Tests proxy auto-configuration at two levels. ProxyAutoConfigParser is driven directly for the
 * functions a script may call and for scripts that fail, with a clock and a time-out set by the
 * test. PACNetworkProxyFactory is tested for turning answers into proxy lists and for loading
 * scripts: a location is set, the ready signal awaited, then the invalid and unreachable flags are
 * read and queries made. The factory runs scripts on a thread of its own, so the later cases also
 * check that endless or oversized scripts cannot hold up queries, loading or destruction for long.
 */
#include "network/proxy/PACNetworkProxyFactory.h"
#include "network/proxy/ProxyAutoConfigParser.h"
#include "tests/common/CloudStandIn.h"
#include "tests/common/OutputCapture.h"
#include "tests/common/PeerProcess.h"
#include "tests/common/RefusingPort.h"
#include "tests/common/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QNetworkProxy>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Lets the list be a column type of the answers table, which QTest::addColumn and QFETCH need.
Q_DECLARE_METATYPE(QList<QNetworkProxy>)

namespace {

// The expression's value as the script sees it, or "threw: " and the error's message.
QString scriptFor(const QString& expression)
{
    // String() makes any result comparable as text, so false arrives as "false" and a missing
    // result as "undefined". The catch turns an exception into an answer: isInNet with two
    // arguments gives "threw: isInNet takes three arguments".
    return QStringLiteral("function FindProxyForURL(url, host) {"
                          "  try { return String(%1); } catch (e) { return 'threw: ' + e.message; }"
                          "}")
        .arg(expression);
}

QDateTime local(const QString& text)
{
    // A text without an offset is read as local time. One that cannot be parsed gives an invalid
    // QDateTime, which predefinedFunctions() checks for.
    return QDateTime::fromString(text, Qt::ISODate);
}

QNetworkProxy proxy(QNetworkProxy::ProxyType type, const QString& host = QString(), quint16 port = 0)
{
    return QNetworkProxy(type, host, port);
}

QString describe(const QList<QNetworkProxy>& proxies)
{
    // Writes each proxy as type number, host and port, so a failed comparison prints readable
    // text. An HTTP proxy becomes "3 p.example.com:3128" and a direct connection "2 :0". User and
    // password are not part of it.
    QStringList parts;
    for (const QNetworkProxy& p : proxies)
        parts.append(QStringLiteral("%1 %2:%3").arg(int(p.type())).arg(p.hostName()).arg(p.port()));
    return parts.join(QStringLiteral("; "));
}

const QString checkUrl = QStringLiteral("http://netcheck.tessary.test/favicon.ico");
// A complete script that ends in an open line comment. Whatever is appended on that line is
// ignored, so the script can grow to any size and still work; code that should run has to start
// with a line break.
const QByteArray scriptHead = "function FindProxyForURL(url, host) { return 'PROXY p.example.com:3128'; }\n//";
constexpr int scriptCap = 1024 * 1024;

// Gives the file's path, or an empty string when it cannot be opened or is not written in full.
// Callers check for the empty string. The file is closed on return.
QString writeFile(const QTemporaryDir& folder, const QString& name, const QByteArray& content)
{
    QFile file(folder.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return QString();
    return file.fileName();
}

// The threads of this process, as the kernel counts them.
int threadCount()
{
    // The kernel keeps one directory here for each thread of the process.
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
}

// Plain HTTP on loopback that answers every request with a PAC script of no declared length
// that never ends: the script, then a comment that grows until the client goes away or the
// limit is reached.
class EndlessPacServer : public QTcpServer
{
public:
    // 64 times the size cap for scripts. It ends the stream when the client does not, so a missing
    // cap shows up as a failed check and not as a test that runs on.
    static constexpr qint64 limit = 64 * 1024 * 1024;

    EndlessPacServer()
    {
        connect(this, &QTcpServer::newConnection, this, [this]() {
            // One newConnection signal may stand for several waiting connections, so they are
            // taken until none is left.
            while (QTcpSocket* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                // The writing feeds itself: the head sent below causes the first bytesWritten, and
                // each written block asks for the next. The request is not read, as the answer is
                // the same for any.
                connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket]() { _more(socket); });
                socket->write("HTTP/1.0 200 OK\r\nContent-Type: application/x-ns-proxy-autoconfig\r\n\r\n" + scriptHead);
            }
        });
    }

    qint64 sent() const { return m_sent; }

private:
    void _more(QTcpSocket* socket)
    {
        // Waits until the last block has left the buffer, so that no more than one block is queued
        // for a socket. Otherwise the count would run far ahead of what the client takes.
        if (socket->bytesToWrite() > 0 || socket->state() != QAbstractSocket::ConnectedState)
            return;
        if (m_sent >= limit) {
            socket->disconnectFromHost();
            return;
        }
        static const QByteArray block(64 * 1024, 'x');
        // Counts what is handed to the socket, without the head. 1024 blocks of 64 KiB reach the
        // limit.
        m_sent += socket->write(block);
    }

    qint64 m_sent = 0;
};

} // namespace

// PAC scripts: the predefined functions (their departures from the published convention
// included), the reading of FindProxyForURL's answers, and the loading of a script from a file
// and over HTTP. The tests run with TZ=TST-2, so that local time and GMT differ by two hours.
class TestPac : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(m_standIn.start(), qPrintable(m_standIn.errorText()));
        // Stops the run early when the time zone is not the expected one. In POSIX notation TST-2
        // lies two hours east of Greenwich, hence +7200 seconds; the weekday and hour rows with
        // GMT depend on it.
        QCOMPARE(QDateTime(QDate(2025, 6, 11), QTime(12, 0)).offsetFromUtc(), 7200);
    }

    void predefinedFunctions_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("now"); // local time
        QTest::addColumn<QString>("expected");
        // 11 June 2025 is a Wednesday, and noon local time is 10:00 GMT. Rows that do not depend
        // on the time use it as well, because the clock is set in each.
        const QString wednesdayNoon = QStringLiteral("2025-06-11T12:00:00");

        QTest::newRow("debug") << "debug('x')" << wednesdayNoon << "undefined";
        // A wrong number of arguments throws for this and other functions instead of giving a
        // default. The message is part of the expected text.
        QTest::newRow("debug without argument") << "debug()" << wednesdayNoon << "threw: Debug takes one argument";
        // The address depends on the machine, so the row can just rule out the two loopback
        // addresses.
        QTest::newRow("myIpAddress is no loopback") << "myIpAddress() != '127.0.0.1' && myIpAddress() != '::1'"
                                                    << wednesdayNoon << "true";
        QTest::newRow("myIpAddress with argument") << "myIpAddress(1)" << wednesdayNoon << "threw: myIpAddress takes no arguments";
        QTest::newRow("isInNet inside") << "isInNet('10.1.2.3', '10.1.0.0', '255.255.0.0')" << wednesdayNoon << "true";
        QTest::newRow("isInNet outside") << "isInNet('10.2.2.3', '10.1.0.0', '255.255.0.0')" << wednesdayNoon << "false";
        QTest::newRow("isInNet name is not looked up") << "isInNet('www.example.com', '0.0.0.0', '255.0.0.0')"
                                                       << wednesdayNoon << "true";
        QTest::newRow("isInNet two arguments") << "isInNet('10.1.2.3', '10.1.0.0')" << wednesdayNoon
                                               << "threw: isInNet takes three arguments";
        QTest::newRow("shExpMatch star crosses slashes") << "shExpMatch('http://a.example.com/x/y', '*.example.com/*')"
                                                          << wednesdayNoon << "true";
        QTest::newRow("shExpMatch question mark") << "shExpMatch('abc', 'a?c')" << wednesdayNoon << "true";
        QTest::newRow("shExpMatch bracket set") << "shExpMatch('b', '[abc]')" << wednesdayNoon << "true";
        QTest::newRow("shExpMatch is case-sensitive") << "shExpMatch('ABC', 'abc')" << wednesdayNoon << "false";
        // The pattern has to cover the whole text; 'abc' does not match as a mere beginning of
        // 'abcd'.
        QTest::newRow("shExpMatch whole text") << "shExpMatch('abcd', 'abc')" << wednesdayNoon << "false";
        QTest::newRow("shExpMatch one argument") << "shExpMatch('abc')" << wednesdayNoon << "threw: shExpMatch takes two arguments";
        // localhost may resolve to IPv4 or IPv6 depending on the system, so both addresses are
        // accepted.
        QTest::newRow("dnsResolve localhost") << "['127.0.0.1', '::1'].indexOf(dnsResolve('localhost')) >= 0" << wednesdayNoon << "true";
        QTest::newRow("dnsResolve without argument") << "dnsResolve()" << wednesdayNoon << "threw: dnsResolve takes one argument";
        QTest::newRow("dnsDomainIs equal names") << "dnsDomainIs('intranet.example.com', 'intranet.example.com')" << wednesdayNoon << "true";
        // The function compares the two names for equality, so a domain suffix does not match
        // here, although PAC scripts commonly expect it to.
        QTest::newRow("dnsDomainIs no suffix match") << "dnsDomainIs('www.example.com', '.example.com')" << wednesdayNoon << "false";
        QTest::newRow("dnsDomainIs is case-sensitive") << "dnsDomainIs('WWW.example.com', 'www.example.com')" << wednesdayNoon << "false";
        QTest::newRow("dnsDomainIs one argument") << "dnsDomainIs('x')" << wednesdayNoon << "threw: dnsDomainIs takes two arguments";
        QTest::newRow("isPlainHostName plain") << "isPlainHostName('www')" << wednesdayNoon << "true";
        QTest::newRow("isPlainHostName dotted") << "isPlainHostName('www.example.com')" << wednesdayNoon << "false";
        QTest::newRow("isPlainHostName two arguments") << "isPlainHostName('a', 'b')" << wednesdayNoon
                                                       << "threw: isPlainHostName takes one argument";
        QTest::newRow("localHostOrDomainIs plain host") << "localHostOrDomainIs('www', 'www.example.com')" << wednesdayNoon << "true";
        QTest::newRow("localHostOrDomainIs equal") << "localHostOrDomainIs('www.example.com', 'www.example.com')" << wednesdayNoon << "true";
        QTest::newRow("localHostOrDomainIs other host") << "localHostOrDomainIs('home', 'www.home.com')" << wednesdayNoon << "false";
        QTest::newRow("localHostOrDomainIs one argument") << "localHostOrDomainIs('www')" << wednesdayNoon
                                                          << "threw: localHostOrDomainIs takes two arguments";
        QTest::newRow("isResolvable localhost") << "isResolvable('localhost')" << wednesdayNoon << "true";
        QTest::newRow("isResolvable without argument") << "isResolvable()" << wednesdayNoon << "threw: isResolvable takes one argument";
        // Counts the parts between dots, not the dots: two dots give 3, a name without a dot gives
        // 1, and 'a..b' gives 3 with its empty middle part.
        QTest::newRow("dnsDomainLevels two dots") << "dnsDomainLevels('www.example.com')" << wednesdayNoon << "3";
        QTest::newRow("dnsDomainLevels no dot") << "dnsDomainLevels('www')" << wednesdayNoon << "1";
        QTest::newRow("dnsDomainLevels empty parts count") << "dnsDomainLevels('a..b')" << wednesdayNoon << "3";
        QTest::newRow("dnsDomainLevels without argument") << "dnsDomainLevels()" << wednesdayNoon
                                                          << "threw: dnsDomainLevels takes one argument";

        QTest::newRow("weekdayRange MON-FRI on Wednesday") << "weekdayRange('MON', 'FRI')" << wednesdayNoon << "true";
        QTest::newRow("weekdayRange MON-FRI on Saturday") << "weekdayRange('MON', 'FRI')" << "2025-06-14T12:00:00" << "false";
        // A range does not wrap around the week's end. Saturday lies between Friday and the
        // following Monday, yet the answer is false.
        QTest::newRow("weekdayRange FRI-MON never") << "weekdayRange('FRI', 'MON')" << "2025-06-14T12:00:00" << "false";
        QTest::newRow("weekdayRange one day") << "weekdayRange('WED')" << wednesdayNoon << "true";
        QTest::newRow("weekdayRange lower case") << "weekdayRange('mon', 'fri')" << wednesdayNoon << "false";
        // 01:00 on Thursday local time is 23:00 on Wednesday in GMT. The same moment therefore
        // matches THU here and WED with 'GMT' in the next row.
        QTest::newRow("weekdayRange local Thursday") << "weekdayRange('THU')" << "2025-06-12T01:00:00" << "true";
        QTest::newRow("weekdayRange GMT still Wednesday") << "weekdayRange('WED', 'GMT')" << "2025-06-12T01:00:00" << "true";
        QTest::newRow("weekdayRange without argument") << "weekdayRange()" << wednesdayNoon
                                                       << "threw: weekdayRange takes at least one argument";

        QTest::newRow("dateRange day in range") << "dateRange(1, 15)" << "2025-06-10T12:00:00" << "true";
        // The end day counts with its first instant alone: midnight at the start of the 15th is
        // inside and one second later is outside. The start day is inside from its midnight on.
        QTest::newRow("dateRange end day's first instant") << "dateRange(1, 15)" << "2025-06-15T00:00:00" << "true";
        QTest::newRow("dateRange end day after its start") << "dateRange(1, 15)" << "2025-06-15T00:00:01" << "false";
        QTest::newRow("dateRange start day's first instant") << "dateRange(1, 15)" << "2025-06-01T00:00:00" << "true";
        QTest::newRow("dateRange current month") << "dateRange('JUN')" << wednesdayNoon << "true";
        QTest::newRow("dateRange other month") << "dateRange('JUL')" << wednesdayNoon << "false";
        // A single number is read by its size: 2025 as a year, 11 in the next row as a day of the
        // month.
        QTest::newRow("dateRange current year") << "dateRange(2025)" << wednesdayNoon << "true";
        QTest::newRow("dateRange day of month") << "dateRange(11)" << wednesdayNoon << "true";
        QTest::newRow("dateRange month span") << "dateRange('MAY', 'JUL')" << wednesdayNoon << "true";
        QTest::newRow("dateRange months past") << "dateRange('JAN', 'MAR')" << wednesdayNoon << "false";
        QTest::newRow("dateRange six values") << "dateRange(1, 'JUN', 2025, 30, 'JUN', 2025)" << wednesdayNoon << "true";
        // June has no 31st, and a range with an impossible date gives false rather than an
        // exception.
        QTest::newRow("dateRange invalid day") << "dateRange(31, 'JUN', 1, 'JUL')" << wednesdayNoon << "false";
        // Months are known by their three-letter names. 'JUNE' makes the range false, though the
        // clock stands in June.
        QTest::newRow("dateRange unknown month") << "dateRange('JUNE', 'JUL')" << wednesdayNoon << "false";
        QTest::newRow("dateRange GMT ignored") << "dateRange('JUN', 'GMT')" << wednesdayNoon << "true";
        QTest::newRow("dateRange without argument") << "dateRange()" << wednesdayNoon
                                                    << "threw: dateRange takes at least one argument";

        // With hours alone the end hour counts in full: 9 to 17 runs from 09:00:00 to 17:59:59,
        // and 18:00:00 is out.
        QTest::newRow("timeRange hours last second") << "timeRange(9, 17)" << "2025-06-11T17:59:59" << "true";
        QTest::newRow("timeRange hours after") << "timeRange(9, 17)" << "2025-06-11T18:00:00" << "false";
        QTest::newRow("timeRange hours before") << "timeRange(9, 17)" << "2025-06-11T08:59:59" << "false";
        QTest::newRow("timeRange one hour") << "timeRange(12)" << "2025-06-11T12:30:00" << "true";
        // Like the weekdays, hours do not wrap: 23:00 is not inside 22 to 2.
        QTest::newRow("timeRange past midnight") << "timeRange(22, 2)" << "2025-06-11T23:00:00" << "false";
        // With minutes the end minute counts in full, up to 17:30:59. With seconds, two rows down,
        // the range ends with 17:30:00 itself.
        QTest::newRow("timeRange minutes end second") << "timeRange(9, 0, 17, 30)" << "2025-06-11T17:30:59" << "true";
        QTest::newRow("timeRange minutes after") << "timeRange(9, 0, 17, 30)" << "2025-06-11T17:31:00" << "false";
        QTest::newRow("timeRange seconds end") << "timeRange(9, 0, 0, 17, 30, 0)" << "2025-06-11T17:30:00" << "true";
        QTest::newRow("timeRange seconds after") << "timeRange(9, 0, 0, 17, 30, 0)" << "2025-06-11T17:30:01" << "false";
        QTest::newRow("timeRange invalid time") << "timeRange(9, 0, 25, 0)" << wednesdayNoon << "false";
        // 14:00 local time is 12:00 GMT, so hour 12 matches with 'GMT' and fails without it in the
        // next row.
        QTest::newRow("timeRange GMT hour") << "timeRange(12, 'GMT')" << "2025-06-11T14:00:00" << "true";
        QTest::newRow("timeRange local hour") << "timeRange(12)" << "2025-06-11T14:00:00" << "false";
        // The other rows use one, two, four or six values. Three fit none of these forms and give
        // false, not an exception.
        QTest::newRow("timeRange three values") << "timeRange(1, 2, 3)" << wednesdayNoon << "false";
        QTest::newRow("timeRange without argument") << "timeRange()" << wednesdayNoon
                                                    << "threw: timeRange takes at least one argument";
    }

    void predefinedFunctions()
    {
        QFETCH(QString, expression);
        QFETCH(QString, now);
        QFETCH(QString, expected);
        ProxyAutoConfigParser parser;
        const QDateTime moment = local(now);
        QVERIFY(moment.isValid());
        // The clock stands still at the row's moment, so results do not depend on when the test
        // runs or how long it takes. It is set before the script is evaluated.
        parser.setClock([moment]() { return moment; });
        QVERIFY(parser.setConfig(scriptFor(expression)));
        // The parser hands back the script's text as it is and leaves its reading to the factory.
        // That is why a plain value such as "3" can be compared here.
        QCOMPARE(parser.findProxyForUrl(QStringLiteral("http://www.example.com/"), QStringLiteral("www.example.com")), expected);
    }

    void scriptFailures_data()
    {
        QTest::addColumn<QString>("script");
        // What setConfig() returns, which concerns the evaluation of the script itself. A script
        // can be valid and still fail at each query, as the later rows show.
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("logged");

        QTest::newRow("empty") << "" << false << "DIRECT" << "Invalid PAC file!";
        QTest::newRow("syntax error") << "function FindProxyForURL(url, host) {" << false << "DIRECT" << "The PAC script fails";
        QTest::newRow("throws while evaluated") << "throw new Error('broken')" << false << "DIRECT" << "The PAC script fails";
        QTest::newRow("never ends while evaluated") << "while (true) {}" << false << "DIRECT" << "did not finish within";
        // A script without the function is accepted and nothing is expected in the log; queries
        // then go direct.
        QTest::newRow("without FindProxyForURL") << "var x = 1;" << true << "DIRECT" << "";
        // The thrown text looks like a proxy answer. It must end as DIRECT and not be used as the
        // result.
        QTest::newRow("FindProxyForURL throws") << "function FindProxyForURL(url, host) { throw 'PROXY evil:1'; }" << true
                                                << "DIRECT" << "FindProxyForURL throws";
        QTest::newRow("FindProxyForURL never answers") << "function FindProxyForURL(url, host) { for (;;) {} }" << true
                                                       << "DIRECT" << "did not answer within";
        // There is no try block around the call as in scriptFor(), so the exception for the
        // missing argument leaves FindProxyForURL and ends the query.
        QTest::newRow("wrong argument count ends it") << "function FindProxyForURL(url, host) { return shExpMatch(url); }"
                                                      << true << "DIRECT" << "FindProxyForURL throws";
    }

    void scriptFailures()
    {
        QFETCH(QString, script);
        QFETCH(bool, valid);
        QFETCH(QString, answer);
        QFETCH(QString, logged);
        ProxyAutoConfigParser parser;
        // One limit of 300 ms serves both the evaluation of the script and the call of its
        // function. It has to be set before setConfig(), which already runs the script.
        parser.setEvaluationTimeout(300);
        // Starts before the script is set, because some rows log during the evaluation and others
        // during the query.
        MessageCapture capture;
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(parser.setConfig(script), valid);
        // Asked even when the script was refused: the parser must still answer, and with DIRECT.
        QCOMPARE(parser.findProxyForUrl(QStringLiteral("http://a.example.com/"), QStringLiteral("a.example.com")), answer);
        QVERIFY2(clock.elapsed() < 5000, "a time-out was not kept");
        if (!logged.isEmpty())
            QVERIFY2(capture.contains(logged), qPrintable(capture.messages().join('\n')));
    }

    void answers_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QList<QNetworkProxy>>("expected");

        // A DIRECT that follows a proxy adds no entry, so the list holds the proxy alone.
        QTest::newRow("proxy then direct") << "PROXY proxy.example.com:8080; DIRECT"
                                           << QList<QNetworkProxy> { proxy(QNetworkProxy::HttpProxy, "proxy.example.com", 8080) };
        QTest::newRow("SOCKS") << "SOCKS socks.example.com:1080"
                               << QList<QNetworkProxy> { proxy(QNetworkProxy::Socks5Proxy, "socks.example.com", 1080) };
        QTest::newRow("SOCKS5") << "SOCKS5 socks.example.com:1080"
                                << QList<QNetworkProxy> { proxy(QNetworkProxy::Socks5Proxy, "socks.example.com", 1080) };
        // Keywords are matched in upper case only. When no entry is left, the result is one
        // NoProxy entry and not an empty list.
        QTest::newRow("lower-case keyword skipped") << "socks socks.example.com:1080"
                                                    << QList<QNetworkProxy> { proxy(QNetworkProxy::NoProxy) };
        // An entry with an unknown keyword is dropped alone; the entries after it are still read.
        QTest::newRow("unknown keyword skipped") << "HTTPS secure.example.com:443; PROXY p:3128"
                                                 << QList<QNetworkProxy> { proxy(QNetworkProxy::HttpProxy, "p", 3128) };
        // A missing port gives 0 and the entry is kept. Text in place of the number does the same
        // in the next row.
        QTest::newRow("no port") << "PROXY proxy.example.com" << QList<QNetworkProxy> { proxy(QNetworkProxy::HttpProxy, "proxy.example.com", 0) };
        QTest::newRow("port not a number") << "PROXY proxy.example.com:http"
                                           << QList<QNetworkProxy> { proxy(QNetworkProxy::HttpProxy, "proxy.example.com", 0) };
        QTest::newRow("DIRECT") << "DIRECT" << QList<QNetworkProxy> { proxy(QNetworkProxy::NoProxy) };
        QTest::newRow("empty") << "" << QList<QNetworkProxy> { proxy(QNetworkProxy::NoProxy) };
        QTest::newRow("single words") << "DIRECT; PROXY; SOCKS" << QList<QNetworkProxy> { proxy(QNetworkProxy::NoProxy) };
        // The parts are split at each single space, so a second space makes an empty host and the
        // real one is not read. The entry stays, with port 0.
        QTest::newRow("two spaces empty the host") << "PROXY  proxy.example.com:8080"
                                                   << QList<QNetworkProxy> { proxy(QNetworkProxy::HttpProxy, "", 0) };
        // A semicolon separates entries without a space after it too, and their order is the order
        // in which the proxies are to be tried.
        QTest::newRow("order kept") << "SOCKS b:2;PROXY a:1"
                                    << QList<QNetworkProxy> { proxy(QNetworkProxy::Socks5Proxy, "b", 2), proxy(QNetworkProxy::HttpProxy, "a", 1) };
    }

    void answers()
    {
        QFETCH(QString, answer);
        QFETCH(QList<QNetworkProxy>, expected);
        // Compared as text, so type, host, port and order count, and a mismatch can be read in the
        // test's output.
        QCOMPARE(describe(PACNetworkProxyFactory::proxiesOf(answer)), describe(expected));
    }

    void locations_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("url");
        // An absolute path becomes a file URL, and a location without a scheme is taken as http,
        // two rows down. URLs that have a scheme stay as they are.
        QTest::newRow("path") << "/etc/tessary/proxy.pac" << "file:///etc/tessary/proxy.pac";
        QTest::newRow("file URL") << "file:///srv/proxy.pac" << "file:///srv/proxy.pac";
        QTest::newRow("no scheme") << "wpad.example.com/wpad.dat" << "http://wpad.example.com/wpad.dat";
        QTest::newRow("http") << "http://wpad.example.com:8080/proxy.pac" << "http://wpad.example.com:8080/proxy.pac";
    }

    void locations()
    {
        QFETCH(QString, location);
        QFETCH(QString, url);
        QCOMPARE(PACNetworkProxyFactory::locationUrl(location).toString(), url);
    }

    // The factory answers a query from its script, and queries without a URL (sockets) get
    // the connection-check URL's answer.
    void loadFromFile()
    {
        PACNetworkProxyFactory factory(QStringLiteral("http://netcheck.tessary.test/favicon.ico"));
        QSignalSpy ready(&factory, &PACNetworkProxyFactory::ready);
        factory.setPacFileUrl(QFINDTESTDATA("data/pac/corporate.pac"));
        // Loading is asynchronous even for a local file: ready must not come from inside
        // setPacFileUrl(), so a caller has time to react to it afterwards.
        QCOMPARE(ready.count(), 0);
        QVERIFY(ready.wait(5000));
        QVERIFY(!factory.isInvalid());
        // The host is the one in the check URL. Its answer is the reference for the two queries
        // without a URL at the end of this case.
        QCOMPARE(describe(factory.queryProxy(QNetworkProxyQuery(QUrl("http://netcheck.tessary.test/x")))),
                 describe({ proxy(QNetworkProxy::HttpProxy, "proxy.example.com", 3128) }));
        QCOMPARE(describe(factory.queryProxy(QNetworkProxyQuery(QUrl("https://www.example.org/")))),
                 describe({ proxy(QNetworkProxy::Socks5Proxy, "socks.example.com", 1080) }));
        QCOMPARE(describe(factory.queryProxy(QNetworkProxyQuery(QUrl("http://intranet/")))), describe({ proxy(QNetworkProxy::NoProxy) }));
        // A query for a socket has a host and a port but no URL to give to the script. The host
        // named here plays no part in the answer.
        QCOMPARE(describe(factory.queryProxy(QNetworkProxyQuery("xmpp.tessary.test", 5222))),
                 describe({ proxy(QNetworkProxy::HttpProxy, "proxy.example.com", 3128) }));
        QCOMPARE(describe(factory.queryProxy(QNetworkProxyQuery())),
                 describe({ proxy(QNetworkProxy::HttpProxy, "proxy.example.com", 3128) }));
    }

    void loadOverHttp_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("invalid");
        QTest::addColumn<QString>("answer");

        QTest::newRow("200") << 200 << "function FindProxyForURL(u, h) { return 'PROXY p.example.com:3128'; }" << false
                             << "3 p.example.com:3128";
        // An empty body is not a usable script, even with status 200. It counts as invalid, while
        // the last row's script without the function is valid and goes direct.
        QTest::newRow("200 empty") << 200 << "" << true << "";
        // The status decides: a working script in the body of an error answer is not used.
        QTest::newRow("404 with a script") << 404 << "function FindProxyForURL(u, h) { return 'PROXY p:1'; }" << true << "";
        QTest::newRow("500") << 500 << "" << true << "";
        QTest::newRow("without FindProxyForURL") << 200 << "var proxies = [];" << false << "2 :0";
    }

    void loadOverHttp()
    {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(bool, invalid);
        QFETCH(QString, answer);
        m_standIn.clearScript();
        m_standIn.script(CloudStandIn::webRule(
            QJsonObject { { "method", "GET" }, { "path", "/proxy.pac" }, { "status", status }, { "body", body } }));
        PACNetworkProxyFactory factory(QStringLiteral("http://netcheck.tessary.test/favicon.ico"));
        QSignalSpy ready(&factory, &PACNetworkProxyFactory::ready);
        // The location has no scheme, so this also runs the reading as http through the whole
        // load.
        factory.setPacFileUrl(QStringLiteral("127.0.0.1:%1/proxy.pac").arg(m_standIn.webPort()));
        QVERIFY(ready.wait(10000));
        QCOMPARE(factory.isInvalid(), invalid);
        // Holds for 404 and 500 too. The server did answer, so the failure lies in the
        // configuration and not in the connection.
        QVERIFY(!factory.isUnreachable());
        if (!invalid)
            QCOMPARE(describe(factory.queryProxy(QNetworkProxyQuery(QUrl("http://a.example.com/")))), answer);
    }

    // A server that does not answer is not a wrong script: the configuration may pass later.
    void unreachableServer()
    {
        // Kept alive for the whole case, so that the port goes on refusing connections until the
        // load has failed.
        const RefusingPort closed;
        QVERIFY(closed.port() != 0);
        const quint16 port = closed.port();
        PACNetworkProxyFactory factory(QStringLiteral("http://netcheck.tessary.test/favicon.ico"));
        QSignalSpy ready(&factory, &PACNetworkProxyFactory::ready);
        factory.setPacFileUrl(QStringLiteral("http://127.0.0.1:%1/proxy.pac").arg(port));
        QVERIFY(ready.wait(10000));
        // Both flags are set: there is no script to use, and the second one tells that a later
        // attempt may succeed.
        QVERIFY(factory.isInvalid());
        QVERIFY(factory.isUnreachable());
    }

    void missingFile()
    {
        PACNetworkProxyFactory factory(QStringLiteral("http://netcheck.tessary.test/favicon.ico"));
        QSignalSpy ready(&factory, &PACNetworkProxyFactory::ready);
        factory.setPacFileUrl(QStringLiteral("/nonexistent/proxy.pac"));
        QVERIFY(ready.wait(5000));
        QVERIFY(factory.isInvalid());
        // A file that is not there is invalid without being unreachable, unlike a server that
        // refuses the connection.
        QVERIFY(!factory.isUnreachable());
    }

    // A query whose script never answers goes direct within the time-out, also through the
    // factory's own thread.
    void queryTimeout()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("loop.pac"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("function FindProxyForURL(url, host) { while (true) {} }");
        file.close();
        PACNetworkProxyFactory factory(QStringLiteral("http://netcheck.tessary.test/favicon.ico"));
        factory.setEvaluationTimeout(300);
        QSignalSpy ready(&factory, &PACNetworkProxyFactory::ready);
        factory.setPacFileUrl(path);
        QVERIFY(ready.wait(5000));
        // Loading runs the top level of the script, which just defines the function. The loop
        // starts with the first query, so the load itself succeeds.
        QVERIFY(!factory.isInvalid());
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(describe(factory.queryProxy(QNetworkProxyQuery(QUrl("http://a.example.com/")))), describe({ proxy(QNetworkProxy::NoProxy) }));
        // The bound is ten times the 300 ms time-out, which leaves room for a slow machine and
        // still catches a query that hangs.
        QVERIFY(clock.elapsed() < 3000);
        // The thread is free again for the next query.
        QCOMPARE(describe(factory.queryProxy(QNetworkProxyQuery(QUrl("http://b.example.com/")))), describe({ proxy(QNetworkProxy::NoProxy) }));
    }

    // A script whose first run does not end is given up: queries made meanwhile go direct, the
    // load ends as invalid within the time-out, and the factory is destroyed in bounded time,
    // also while the engine is held by its own long work, which it cannot abort. Each event
    // dispatcher of the script's thread (GLib's, or Qt's own with QT_NO_GLIB) hands queries to
    // the running evaluation differently.
    void stuckScript_data()
    {
        QTest::addColumn<QByteArray>("tail");
        QTest::addColumn<bool>("qtDispatcher");
        QTest::newRow("endless loop") << QByteArray("while (true) {}") << false;
        QTest::newRow("endless loop, Qt's dispatcher") << QByteArray("while (true) {}") << true;
        // join() builds a string of nearly 16 million characters in a single call of the engine:
        // 7,999,999 separators of two characters each.
        QTest::newRow("engine's own long work") << QByteArray("var s = new Array(8000000).join('ab');") << false;
    }

    void stuckScript()
    {
        QFETCH(QByteArray, tail);
        QFETCH(bool, qtDispatcher);
        // Read when the script's thread starts.
        if (qtDispatcher)
            qputenv("QT_NO_GLIB", "1");
        // Runs on each way out, also after a failed check, so the next row starts with the default
        // dispatcher again.
        const auto restore = qScopeGuard([]() { qunsetenv("QT_NO_GLIB"); });
        QTemporaryDir folder;
        // The line break ends the comment that scriptHead leaves open, so the tail really runs.
        // The head defines a working function that names a proxy; a query answered with it would
        // show that the unfinished script was used.
        const QString path = writeFile(folder, QStringLiteral("stuck.pac"), scriptHead + "\n" + tail);
        QVERIFY(!path.isEmpty());
        // Held by a pointer so that its destruction can be started and timed within the case.
        auto factory = std::make_unique<PACNetworkProxyFactory>(checkUrl);
        factory->setEvaluationTimeout(100);
        QSignalSpy ready(factory.get(), &PACNetworkProxyFactory::ready);
        QElapsedTimer clock;
        clock.start();
        factory->setPacFileUrl(path);
        // The evaluation is on its way to the script's thread; queries follow it there until it
        // has been given up.
        QCoreApplication::sendPostedEvents(factory.get(), QEvent::MetaCall);
        int queries = 0;
        // The limit of 5 seconds ends the loop should ready not come. Then the check of its count
        // fails, and the case does not hang.
        while (ready.isEmpty() && clock.elapsed() < 5000) {
            QCOMPARE(describe(factory->queryProxy(QNetworkProxyQuery(QUrl("http://a.example.com/")))),
                     describe({ proxy(QNetworkProxy::NoProxy) }));
            ++queries;
            // The end of the load is delivered to this thread by its event loop. Without this call
            // ready would not be seen between the queries.
            QCoreApplication::processEvents();
        }
        // Makes sure that at least one query was made before the load had ended, as the case is
        // about those.
        QVERIFY(queries > 0);
        QCOMPARE(ready.count(), 1);
        QVERIFY(factory->isInvalid());
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        // Counted while the factory and its script thread still exist. After the reset it would be
        // too late to see the thread go.
        const int threadsWithScript = threadCount();
        clock.restart();
        factory.reset();
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        // Nor does the script's thread run on for ever.
        QVERIFY(PeerProcess::waitUntil([threadsWithScript]() { return threadCount() < threadsWithScript; }, 60000));
    }

    // A script over 1 MB is refused, from a file or over HTTP, where the fetch stops at the cap.
    void scriptSizeCap_data()
    {
        QTest::addColumn<QString>("source"); // "file", "web" (the stand-in, length declared) or "endless"
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("refused");
        // The cap itself is still allowed: 1048576 bytes load, one more is refused. The HTTP rows
        // draw the same line.
        QTest::newRow("file at the cap") << "file" << scriptCap << false;
        QTest::newRow("file one byte over") << "file" << scriptCap + 1 << true;
        QTest::newRow("HTTP at the cap") << "web" << scriptCap << false;
        QTest::newRow("HTTP one byte over") << "web" << scriptCap + 1 << true;
        QTest::newRow("HTTP without length or end") << "endless" << 0 << true;
    }

    void scriptSizeCap()
    {
        QFETCH(QString, source);
        QFETCH(int, size);
        QFETCH(bool, refused);
        QByteArray script = scriptHead;
        // Fills the script up to the exact size with characters that belong to the open comment,
        // so it stays a working script. For the endless source the size is 0, the difference
        // negative, and qMax keeps it from being used.
        script.append(QByteArray(qMax(0, size - script.size()), 'x'));
        QTemporaryDir folder;
        // Created for each row but listening just for the endless one. It is declared before the
        // factory and so outlives it.
        EndlessPacServer endless;
        QString location;
        if (source == QLatin1String("file")) {
            location = writeFile(folder, QStringLiteral("big.pac"), script);
        } else if (source == QLatin1String("web")) {
            m_standIn.clearScript();
            m_standIn.script(CloudStandIn::webRule(QJsonObject {
                { "method", "GET" }, { "path", "/big.pac" }, { "status", 200 }, { "body", QString::fromLatin1(script) } }));
            location = QStringLiteral("http://127.0.0.1:%1/big.pac").arg(m_standIn.webPort());
        } else {
            QVERIFY(endless.listen(QHostAddress::LocalHost));
            location = QStringLiteral("http://127.0.0.1:%1/endless.pac").arg(endless.serverPort());
        }
        QVERIFY(!location.isEmpty());
        // Must exist before the load starts, as the refusal is logged while loading.
        MessageCapture capture;
        PACNetworkProxyFactory factory(checkUrl);
        QSignalSpy ready(&factory, &PACNetworkProxyFactory::ready);
        factory.setPacFileUrl(location);
        QVERIFY(ready.wait(20000));
        QCOMPARE(factory.isInvalid(), refused);
        // A refused script is no sign of a server out of reach: it was found and was too large.
        QVERIFY(!factory.isUnreachable());
        if (!refused) {
            // The script of full size must also work, not merely load, so the proxy named in its
            // head has to come back.
            QCOMPARE(describe(factory.queryProxy(QNetworkProxyQuery(QUrl("http://a.example.com/")))),
                     describe({ proxy(QNetworkProxy::HttpProxy, "p.example.com", 3128) }));
            return;
        }
        QVERIFY2(capture.contains(QStringLiteral("is larger than 1048576 bytes")), qPrintable(capture.messages().join('\n')));
        // Staying below the limit shows that the client broke off the transfer. Had it read on,
        // the server would have sent all 64 MiB before closing.
        if (source == QLatin1String("endless"))
            QVERIFY2(endless.sent() < EndlessPacServer::limit, qPrintable(QString::number(endless.sent())));
    }

private:
    CloudStandIn m_standIn;
};

TESSARY_TEST_MAIN(TestPac, QCoreApplication)

#include "tst_pac.moc"
