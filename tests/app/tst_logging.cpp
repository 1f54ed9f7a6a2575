/*
 * Checks the program's logging from the form of a line to the files it ends up in. Most of the
 * work goes through one log file that initTestCase prepares and the message handler appends to, so
 * tests that search it mark their lines with a random number or a distinct start. StdoutCapture
 * takes the standard output meanwhile, which lets both destinations be compared. Rotation is
 * tested on LogFile directly, with tiny caps in a temporary folder.
 */
#include "app/LogFile.h"
#include "app/Logging.h"
#include "app/MessageHandler.h"
#include "tests/common/OutputCapture.h"
#include "tests/common/TestEnvironment.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <thread>
#include <unistd.h>
#include <vector>

namespace {


struct Probe
{
    // A plain literal is printed bare and a QString in quotes, so the line must end in: probe
    // "text" 42.
    void method() { LOG_WARN << "probe" << QStringLiteral("text") << 42; }
};

} // namespace

// Needed before QtMsgType can be a column type in the routing table.
Q_DECLARE_METATYPE(QtMsgType)

class TestLogging : public QObject
{
    Q_OBJECT

private:
    QString m_logPath;
    // Reads the file anew at each call, so a line has to be written out by the time the logging
    // call returns. Rotated files are not included.
    QByteArray logContents() const { return readWholeFile(m_logPath); }

private slots:
    void initTestCase()
    {
        QDir().mkpath(TestEnvironment::instance().dataFolder());
        // The name is exact to the second, so two runs can share it; the file written below stands
        // for the earlier one.
        m_logPath = tessary::log::buildLogPath(TestEnvironment::instance().dataFolder(), QDateTime::currentDateTime());
        // An earlier run that started in the same second left this behind.
        QFile earlier(m_logPath);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("line of the earlier run\n");
        earlier.close();

        tessary::log::setLogPath(m_logPath);
        tessary::log::installMessageHandler();
    }

    void logPathForm()
    {
        const QDateTime start(QDate(2018, 3, 5), QTime(14, 7, 9));
        // Month, day, hour, minute and second are padded to two digits, so names have a fixed
        // length and sort by time.
        QCOMPARE(tessary::log::buildLogPath("/data", start), QString("/data/Tessary Workspace20180305140709.log"));
    }

    void qualifiedName_data()
    {
        QTest::addColumn<QByteArray>("pretty");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("method") << QByteArray("void AppConfiguration::setHubName(const QString&)") << QByteArray("AppConfiguration::setHubName");
        QTest::newRow("constructor") << QByteArray("AppConfiguration::AppConfiguration()") << QByteArray("AppConfiguration::AppConfiguration");
        QTest::newRow("free function") << QByteArray("int main(int, char**)") << QByteArray("main");
        QTest::newRow("pointer result") << QByteArray("QObject* Foo::bar(int) const") << QByteArray("Foo::bar");
        // Code inside a lambda is reported under the method that contains it.
        QTest::newRow("lambda") << QByteArray("HubConnectionManager::inviteToFile(QString)::<lambda()>") << QByteArray("HubConnectionManager::inviteToFile");
        QTest::newRow("template") << QByteArray("void Shape<Model>::update(const QPointF&) [with Model = PenModel]") << QByteArray("Shape<Model>::update");
        // The result type has a blank and a comma inside its angle brackets, so cutting at the
        // first blank would leave part of the type in the name.
        QTest::newRow("template result") << QByteArray("std::vector<std::pair<int, int> > Geo::pairs(int)") << QByteArray("Geo::pairs");
        // The first pair of parentheses belongs to the name; cutting at the first one would give
        // Foo::operator.
        QTest::newRow("call operator") << QByteArray("void Foo::operator()(int)") << QByteArray("Foo::operator()");
    }
    void qualifiedName()
    {
        QFETCH(QByteArray, pretty);
        QFETCH(QByteArray, expected);
        QCOMPARE(tessary::log::qualifiedName(pretty.constData()), expected);
    }

    void ownLineForm()
    {
        StdoutCapture capture;
        Probe().method();
        const QString line = QString::fromUtf8(capture.restore()).trimmed();
        // The pattern is anchored at both ends, so additional text fails. The {anonymous} part is
        // GCC's way of writing the unnamed namespace around Probe; other compilers spell it
        // differently.
        const QRegularExpression form(QStringLiteral(
            R"(^\[ "\d{4}/\d\d/\d\d \d\d:\d\d:\d\d\.\d{3}" \] \[ QThread\(0x[0-9a-f]+.*\) \] \[ WARN \] )"
            R"(\{anonymous\}::Probe::method probe "text" 42$)"));
        QVERIFY2(form.match(line).hasMatch(), qPrintable(line));
        QVERIFY(logContents().contains(line.toUtf8() + '\n'));
    }

    void routing_data()
    {
        QTest::addColumn<QtMsgType>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("toStdout");
        QTest::addColumn<bool>("toFile");
        QTest::newRow("debug stays off the file") << QtDebugMsg << "debug routing" << true << false;
        QTest::newRow("info") << QtInfoMsg << "info routing" << true << true;
        QTest::newRow("warning") << QtWarningMsg << "warning routing" << true << true;
        QTest::newRow("critical") << QtCriticalMsg << "critical routing" << true << true;
        QTest::newRow("dropped prefix") << QtWarningMsg << "QSortFilterProxyModel: invalid source" << false << false;
        // The text is dropped for how it begins, not for what it contains.
        QTest::newRow("prefix later in the text") << QtWarningMsg << "about QSortFilterProxyModel: here" << true << true;
        QTest::newRow("dropped at debug") << QtDebugMsg << "DEPRECATION: old call" << false << false;
        QTest::newRow("QQmlExpression") << QtWarningMsg << "QQmlExpression: Expression qrc:/x.qml:1 depends" << false << false;
        QTest::newRow("parent note") << QtWarningMsg << "(Parent is QObject(0x0))" << false << false;
        QTest::newRow("case matters") << QtWarningMsg << "deprecation: lower case" << true << true;
        QTest::newRow("unicode") << QtInfoMsg << QString::fromUtf8("Zeichen \xc3\xa4\xe2\x82\xac \xf0\x9f\x98\x80") << true << true;
    }
    void routing()
    {
        QFETCH(QtMsgType, type);
        QFETCH(QString, text);
        QFETCH(bool, toStdout);
        QFETCH(bool, toFile);
        // The random number tells this line from those of other rows in the shared file. It goes
        // at the end, because the dropped texts are recognised by their beginning.
        const QString marker = text + QStringLiteral(" #") + QString::number(QRandomGenerator::global()->generate());
        StdoutCapture capture;
        // Calls the handler directly, so Qt's own filtering and formatting have no part in the
        // result.
        tessary::log::messageHandler(type, QMessageLogContext(), marker);
        const QByteArray out = capture.restore();
        const QByteArray line = marker.toUtf8() + '\n';
        QCOMPARE(out == line, toStdout);
        QCOMPARE(logContents().contains(line), toFile);
    }

    void appendsToEarlierRunOfTheSameSecond()
    {
        // The earlier line must still be there and come first, so the handler appends and does not
        // truncate.
        QVERIFY(logContents().startsWith("line of the earlier run\n"));
    }

    void fileReadableByOwnerOnly()
    {
        // 0x0077 holds the bits of group and others. The file existed before the handler opened
        // it, so restricting newly created files alone would not be enough.
        QCOMPARE(QFileInfo(m_logPath).permissions() & 0x0077, QFileDevice::Permissions());
    }

    void lineCap_data()
    {
        // The row with two-byte characters relies on an even cap. With a cap of 10 its text has 1
        // + 20 = 21 bytes; x and four characters make 9, a fifth would need 11, so 21 - 9 = 12
        // bytes are cut.
        const int cap = tessary::log::kMaxLineBytes;
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("short") << QString("a short line") << QByteArray("a short line");
        QTest::newRow("at the cap") << QString(cap, QChar('x')) << QByteArray(cap, 'x');
        // The cap applies to the message alone; the note about the cut is added on top of it.
        QTest::newRow("one byte over") << QString(cap + 1, QChar('x')) << QByteArray(cap, 'x') + " [1 bytes cut]";
        // Two-byte characters with the cap inside the last one that would fit: it goes whole.
        QTest::newRow("cut where a character ends") << QStringLiteral("x") + QString(cap, QChar(0x00e9))
                                                    << "x" + QString(cap / 2 - 1, QChar(0x00e9)).toUtf8() + " [" + QByteArray::number(2 * cap + 1 - (cap - 1)) + " bytes cut]";
        QTest::newRow("a peer's 37 M characters") << QString(37 * 1000 * 1000, QChar('n'))
                                                  << QByteArray(cap, 'n') + " [" + QByteArray::number(37 * 1000 * 1000 - cap) + " bytes cut]";
    }
    // A line takes at most kMaxLineBytes of its message, in the file and on the standard output.
    void lineCap()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, line);
        QCOMPARE(tessary::log::cappedLine(text), line);
        // Placed in front of the text here, because the end of a long line is cut away.
        const QByteArray marker = " #" + QByteArray::number(QRandomGenerator::global()->generate());
        const qint64 before = QFileInfo(m_logPath).size();
        StdoutCapture capture;
        tessary::log::messageHandler(QtWarningMsg, QMessageLogContext(), QString::fromLatin1(marker) + text);
        const QByteArray out = capture.restore();
        // The marker counts towards the cap, so the expected line is worked out again and the
        // table's line cannot be reused.
        QCOMPARE(out, tessary::log::cappedLine(QString::fromLatin1(marker) + text) + '\n');
        // The 40 bytes leave room for the note and the line break: " [37000000 bytes cut]" takes
        // 21 and the break 1.
        QVERIFY(out.size() <= tessary::log::kMaxLineBytes + 40);
        // A new QFileInfo is made for each size, since an existing one may return a cached value.
        QCOMPARE(QFileInfo(m_logPath).size() - before, qint64(out.size()));
    }

    void rotation_data()
    {
        QTest::addColumn<int>("cap");
        QTest::addColumn<int>("rotated");
        QTest::addColumn<int>("lines");    // of 10 bytes each
        QTest::addColumn<QList<int>>("kept"); // lines in the file and then in .1, .2 ...
        // Ten lines of 10 bytes make exactly 100, which still fits; the eleventh line, in the next
        // row, starts a new file.
        QTest::newRow("under the cap") << 100 << 2 << 10 << QList<int>{ 10 };
        QTest::newRow("one rotation") << 100 << 2 << 11 << QList<int>{ 1, 10 };
        QTest::newRow("rotated files kept") << 100 << 2 << 25 << QList<int>{ 5, 10, 10 };
        // The 47 lines fill four files and put 7 in a fifth. The current file and two rotated ones
        // remain, so the first 20 lines are gone.
        QTest::newRow("the oldest goes") << 100 << 2 << 47 << QList<int>{ 7, 10, 10 };
        // Lines are not split: nine take 90 bytes and a tenth would make 100, over 95. The 30
        // lines fall into 9, 9, 9 and 3, and one rotated file is kept.
        QTest::newRow("a cap between lines") << 95 << 1 << 30 << QList<int>{ 3, 9 };
        // With no rotated files the full one is discarded at each change, which leaves the last 5
        // of 35 lines.
        QTest::newRow("none kept") << 100 << 0 << 35 << QList<int>{ 5 };
    }
    // A file that reaches its cap is moved aside as <name>.1.log (older ones move up, the oldest
    // goes) and the run goes on in a fresh file: what is kept is the newest lines, in order.
    void rotation()
    {
        QFETCH(int, cap);
        QFETCH(int, rotated);
        QFETCH(int, lines);
        QFETCH(QList<int>, kept);
        QTemporaryDir folder;
        const QString path = folder.filePath("Tessary Workspace20260101120000.log");
        {
            // The inner scope destroys the LogFile before the files are read back.
            tessary::log::LogFile file(path, cap, rotated);
            QVERIFY(file.isOpen());
            // Starting from 100000000 gives nine digits for each number, so with the line break a
            // line is exactly 10 bytes.
            for (int i = 0; i < lines; ++i)
                file.write(QByteArray::number(100000000 + i) + '\n');
            QVERIFY(file.size() <= cap);
        }
        QCOMPARE(tessary::log::LogFile::rotatedPath(path, 1), folder.filePath("Tessary Workspace20260101120000.1.log"));
        QStringList expectedNames { QFileInfo(path).fileName() };
        for (int n = 1; n < kept.size(); ++n)
            expectedNames.append(QFileInfo(tessary::log::LogFile::rotatedPath(path, n)).fileName());
        expectedNames.sort();
        // Compares the whole folder listing, so a file that should have been deleted fails the
        // test as well as a missing one.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files, QDir::Name), expectedNames);
        // Walks back from the newest line. For 25 lines the current file must hold 20 to 24, .1
        // holds 10 to 19 and .2 holds 0 to 9.
        int last = lines;
        for (int n = 0; n < kept.size(); ++n) {
            const QString part = n == 0 ? path : tessary::log::LogFile::rotatedPath(path, n);
            QByteArray expected;
            for (int i = last - kept[n]; i < last; ++i)
                expected += QByteArray::number(100000000 + i) + '\n';
            QCOMPARE(readWholeFile(part), expected);
            QCOMPARE(QFileInfo(part).permissions() & 0x0077, QFileDevice::Permissions());
            last -= kept[n];
        }
    }

    void concurrentLinesStayWhole()
    {
        const int threads = 8;
        const int lines = 2000;
        StdoutCapture capture;
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t) {
            workers.emplace_back([t] {
                // Letter and length differ by thread, from 40 times a to 131 times h, so a piece
                // of another thread's line shows up in the filler.
                const QString filler(40 + t * 13, QChar('a' + t));
                for (int i = 0; i < lines; ++i)
                    qWarning().noquote() << QStringLiteral("concurrent %1 %2 %3 end").arg(t).arg(i).arg(filler);
            });
        }
        for (auto& worker : workers)
            worker.join();
        // The workers are joined first, so their last lines are still captured.
        const QByteArray out = capture.restore();

        const QRegularExpression form(QStringLiteral(R"(^concurrent (\d) (\d+) ([a-h]+) end$)"));
        for (const QByteArray& source : { out, logContents() }) {
            // The next line number expected from each thread. Threads may interleave freely, but
            // the lines of one thread must keep their order.
            QVector<int> next(threads, 0);
            int seen = 0;
            for (const QByteArray& raw : source.split('\n')) {
                // The log file also holds lines of other tests. A damaged line skipped here is
                // still noticed, as its number is then missing from the sequence or the total.
                if (!raw.startsWith("concurrent "))
                    continue;
                const auto match = form.match(QString::fromUtf8(raw));
                QVERIFY2(match.hasMatch(), raw.constData());
                const int t = match.captured(1).toInt();
                QCOMPARE(match.captured(3), QString(40 + t * 13, QChar('a' + t)));
                QCOMPARE(match.captured(2).toInt(), next[t]);
                ++next[t];
                ++seen;
            }
            // 8 threads with 2000 lines make 16000; this also catches lines lost at the end of a
            // thread's sequence.
            QCOMPARE(seen, threads * lines);
        }
    }
};

TESSARY_TEST_MAIN(TestLogging, QCoreApplication)
#include "tst_logging.moc"
