#include "app/Logging.h"
#include "app/MessageHandler.h"
#include "tests/common/OutputCapture.h"
#include "tests/common/TestEnvironment.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QtTest>

#include <thread>
#include <unistd.h>
#include <vector>

namespace {


struct Probe
{
    void method() { LOG_WARN << "probe" << QStringLiteral("text") << 42; }
};

} // namespace

Q_DECLARE_METATYPE(QtMsgType)

class TestLogging : public QObject
{
    Q_OBJECT

private:
    QString m_logPath;
    QByteArray logContents() const { return readWholeFile(m_logPath); }

private slots:
    void initTestCase()
    {
        QDir().mkpath(TestEnvironment::instance().dataFolder());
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
        QTest::newRow("lambda") << QByteArray("HubConnectionManager::inviteToFile(QString)::<lambda()>") << QByteArray("HubConnectionManager::inviteToFile");
        QTest::newRow("template") << QByteArray("void Shape<Model>::update(const QPointF&) [with Model = PenModel]") << QByteArray("Shape<Model>::update");
        QTest::newRow("template result") << QByteArray("std::vector<std::pair<int, int> > Geo::pairs(int)") << QByteArray("Geo::pairs");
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
        const QString marker = text + QStringLiteral(" #") + QString::number(QRandomGenerator::global()->generate());
        StdoutCapture capture;
        tessary::log::messageHandler(type, QMessageLogContext(), marker);
        const QByteArray out = capture.restore();
        const QByteArray line = marker.toUtf8() + '\n';
        QCOMPARE(out == line, toStdout);
        QCOMPARE(logContents().contains(line), toFile);
    }

    void appendsToEarlierRunOfTheSameSecond()
    {
        QVERIFY(logContents().startsWith("line of the earlier run\n"));
    }

    void fileReadableByOwnerOnly()
    {
        QCOMPARE(QFileInfo(m_logPath).permissions() & 0x0077, QFileDevice::Permissions());
    }

    void concurrentLinesStayWhole()
    {
        const int threads = 8;
        const int lines = 2000;
        StdoutCapture capture;
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t) {
            workers.emplace_back([t] {
                const QString filler(40 + t * 13, QChar('a' + t));
                for (int i = 0; i < lines; ++i)
                    qWarning().noquote() << QStringLiteral("concurrent %1 %2 %3 end").arg(t).arg(i).arg(filler);
            });
        }
        for (auto& worker : workers)
            worker.join();
        const QByteArray out = capture.restore();

        const QRegularExpression form(QStringLiteral(R"(^concurrent (\d) (\d+) ([a-h]+) end$)"));
        for (const QByteArray& source : { out, logContents() }) {
            QVector<int> next(threads, 0);
            int seen = 0;
            for (const QByteArray& raw : source.split('\n')) {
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
            QCOMPARE(seen, threads * lines);
        }
    }
};

TESSARY_TEST_MAIN(TestLogging, QCoreApplication)
#include "tst_logging.moc"
