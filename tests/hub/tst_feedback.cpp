#include "hub/FeedbackSender.h"
#include "hub/LogCollector.h"

#include "app/StandardPaths.h"
#include "tests/common/EmissionLog.h"
#include "tests/common/PeakMemory.h"
#include "tests/common/TestEnvironment.h"
#include "tests/network/RestTestSupport.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QString temporaryFolder()
{
    return firstStandardLocation(QStandardPaths::TempLocation);
}

QStringList temporaryFiles()
{
    return QDir(temporaryFolder()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

int modeOf(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// A log folder: files made with the given age (seconds before now) and content.
class LogFolder
{
public:
    QString path() const { return m_dir.path(); }

    void add(const QString& name, int ageSeconds, const QByteArray& content)
    {
        QFile file(m_dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(content), qint64(content.size()));
        // Written out first: closing with data still buffered would make the file new again.
        QVERIFY(file.flush());
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime));
    }

    // A file of size bytes whose lines are a mebibyte long and hold nothing but their line feed
    // on disk (the rest is a hole that reads as zero bytes), so a large log folder costs little
    // disk and no time to make.
    void addSparse(const QString& name, int ageSeconds, qint64 size)
    {
        const QByteArray first = "first line of " + name.toUtf8() + '\n';
        const QByteArray last = "\nlast line of " + name.toUtf8() + '\n';
        QFile file(m_dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(first), qint64(first.size()));
        for (qint64 lineEnd = 1024 * 1024; lineEnd < size - last.size(); lineEnd += 1024 * 1024) {
            QVERIFY(file.seek(lineEnd));
            QVERIFY(file.putChar('\n'));
        }
        QVERIFY(file.seek(size - last.size()));
        QCOMPARE(file.write(last), qint64(last.size()));
        QVERIFY(file.flush());
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime));
    }

    // The package of those files, in that order.
    QByteArray packageOf(const QStringList& names) const
    {
        QByteArray package;
        for (const QString& name : names)
            package += "=== File " + name.toUtf8() + " ===\n\n" + readWholeFile(m_dir.filePath(name));
        return package;
    }

private:
    QTemporaryDir m_dir;
};

QByteArray sha256(const QByteArray& data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

} // namespace

// Feedback with the log package against the cloud stand-in, and the package itself.
class TestFeedback : public RestTest
{
    Q_OBJECT

private:
    // The last feedback request the service received.
    RecordedRequest feedbackRequest()
    {
        RecordedRequest found;
        for (const RecordedRequest& request : standIn().requests())
            if (request.path.endsWith("/sec/hub/feedback"))
                found = request;
        return found;
    }

    static const RecordedPart* filePart(const RecordedRequest& request)
    {
        for (const RecordedPart& part : request.parts)
            if (part.name == "file")
                return &part;
        return nullptr;
    }

private slots:
    void initTestCase() { QVERIFY(m_fixture.start()); }

    void init() { m_fixture.reset(); }

    void cleanup()
    {
        for (const QString& name : temporaryFiles())
            QFile::remove(QDir(temporaryFolder()).filePath(name));
    }

    void packages_data()
    {
        QTest::addColumn<QStringList>("made");      // name:age in seconds, newest last
        QTest::addColumn<QStringList>("expected"); // the files in the package, in order
        QStringList twelve;
        QStringList tenNewest;
        for (int i = 1; i <= 12; ++i) {
            const QString name = QString("Tessary Workspace2026010100%1.log").arg(i, 4, 10, QChar('0'));
            twelve.append(name + ':' + QString::number(1000 - i * 10));
            if (i > 2)
                tenNewest.prepend(name);
        }
        QTest::newRow("twelve log files: the ten newest, newest first") << twelve << tenNewest;
        QTest::newRow("an empty log file gives its heading") << QStringList { "old.log:100", "empty.log:10" }
                                                              << QStringList { "empty.log", "old.log" };
        QTest::newRow("only *.log files") << QStringList { "a.log:30", "notes.txt:5", "b.log.bak:5", "TessaryWorkspaceSettings.ini:1" }
                                          << QStringList { "a.log" };
        QTest::newRow("no log file") << QStringList { "notes.txt:5" } << QStringList();
    }

    void packages()
    {
        QFETCH(QStringList, made);
        QFETCH(QStringList, expected);
        LogFolder logs;
        for (const QString& entry : made) {
            const QString name = entry.section(':', 0, 0);
            logs.add(name, entry.section(':', 1).toInt(), name.startsWith("empty") ? QByteArray() : "line of " + name.toUtf8() + QByteArray("\n\xC3\xA9\x00z", 5));
        }
        // A folder and a link that carry the name are no log files.
        QVERIFY(QDir(logs.path()).mkdir("folder.log"));
        QVERIFY(QFile::link("/etc/hostname", QDir(logs.path()).filePath("link.log")));

        LogCollector collector(logs.path(), temporaryFolder());
        EmissionLog log(&collector);
        const QString path = collector.generateLogPackage();
        if (expected.isEmpty()) {
            QCOMPARE(path, QString());
            QCOMPARE(temporaryFiles(), QStringList());
            QCOMPARE(log.names(), QList<QByteArray>());
            return;
        }
        QCOMPARE(readWholeFile(path), logs.packageOf(expected));
        QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(temporaryFolder()).absoluteFilePath());
        QVERIFY2(QRegularExpression("^SarvikHub-\\d{4}_\\d\\d_\\d\\d-\\d\\d_\\d\\d_\\d\\d\\.log$").match(QFileInfo(path).fileName()).hasMatch(),
                 qPrintable(path));
        QCOMPARE(modeOf(path), 0600);
        QCOMPARE(log.first("logPackageGenerated"), QVariantList { path });
    }

    void packageCap_data()
    {
        // Three files of four 10-byte lines each, a.log the newest; each heading takes 20 bytes.
        QTest::addColumn<qint64>("cap");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray a = "a-line-00\na-line-01\na-line-02\na-line-03\n";
        const QByteArray b = "b-line-00\nb-line-01\nb-line-02\nb-line-03\n";
        const QByteArray c = "c-line-00\nc-line-01\nc-line-02\nc-line-03\n";
        auto heading = [](const char* name) { return QByteArray("=== File ") + name + " ===\n\n"; };
        const QByteArray newer = heading("a.log") + a + heading("b.log") + b;
        QTest::newRow("everything fits") << qint64(180) << newer + heading("c.log") + c;
        QTest::newRow("the oldest gives its newest lines") << qint64(179) << newer + heading("c.log") + c.right(30);
        QTest::newRow("a last line that just fits") << qint64(150) << newer + heading("c.log") + c.right(10);
        QTest::newRow("a line that does not fit whole stays out") << qint64(149) << newer + heading("c.log");
        QTest::newRow("only a heading fits") << qint64(140) << newer + heading("c.log");
        QTest::newRow("not the next heading") << qint64(139) << newer;
        QTest::newRow("the newest file alone, cut") << qint64(40) << heading("a.log") + a.right(20);
        QTest::newRow("not even a heading") << qint64(10) << QByteArray();
    }
    // The package keeps to its cap and keeps the newest logs: whole files newest first while they
    // fit, then the newest lines of the next that begin inside what is left.
    void packageCap()
    {
        QFETCH(qint64, cap);
        QFETCH(QByteArray, expected);
        LogFolder logs;
        logs.add("c.log", 30, "c-line-00\nc-line-01\nc-line-02\nc-line-03\n");
        logs.add("b.log", 20, "b-line-00\nb-line-01\nb-line-02\nb-line-03\n");
        logs.add("a.log", 10, "a-line-00\na-line-01\na-line-02\na-line-03\n");
        LogCollector collector(logs.path(), temporaryFolder(), cap);
        const QString path = collector.generateLogPackage();
        QVERIFY(!path.isEmpty());
        QCOMPARE(readWholeFile(path), expected);
        QVERIFY(QFileInfo(path).size() <= cap);
    }

    // A large log folder: the package is made off the GUI thread (which goes on turning), in little
    // memory, and takes the newest kMaxPackageBytes; nothing is left in the temporary folder. Which
    // thread makes it is what is checked: how long the GUI thread went without a turn is only
    // printed, as a loaded machine may hold back any thread for longer than that work takes.
    void largeLogFolder()
    {
        constexpr qint64 kMiB = 1024 * 1024;
        constexpr int kFiles = 10;
        constexpr qint64 kFileSize = 120 * kMiB;
        LogFolder logs;
        for (int i = 0; i < kFiles; ++i)
            logs.addSparse(QString("Tessary Workspace2026010100%1.log").arg(i, 4, 10, QChar('0')), 1000 - i * 10, kFileSize);
        const QString newest = QString("Tessary Workspace2026010100%1.log").arg(kFiles - 1, 4, 10, QChar('0'));

        FeedbackSender sender(&api(), logs.path(), temporaryFolder());
        // The program's own package, noting the thread it is made on.
        std::atomic<QThread*> packagedOn { nullptr };
        sender.setPackageSource([&packagedOn, folder = logs.path()] {
            packagedOn = QThread::currentThread();
            return LogCollector(folder, temporaryFolder()).generateLogPackage();
        });
        EmissionLog log(&sender);
        // The client's first request reads the system's CA store on this thread: not counted.
        sender.submitFeedback("Ada", "Lovelace", "ada@example.test", "Warming up", false);
        QVERIFY(log.waitFor("feedbackOk"));
        log.clear();
        PeakMemory memory;
        QVERIFY(memory.isReset());
        // The GUI thread's longest stall: the longest time between two turns of its event loop.
        QElapsedTimer clock;
        clock.start();
        qint64 lastTurn = 0;
        qint64 longestStall = 0;
        QTimer turns;
        turns.setInterval(5);
        QObject::connect(&turns, &QTimer::timeout, [&] {
            longestStall = qMax(longestStall, clock.elapsed() - lastTurn);
            lastTurn = clock.elapsed();
        });
        turns.start();
        sender.submitFeedback("Ada", "Lovelace", "ada@example.test", "Large logs", true);
        longestStall = qMax(longestStall, clock.elapsed() - lastTurn);
        QVERIFY(log.waitFor("feedbackOk", 1, 60000));
        turns.stop();
        qInfo("%d log files of %lld MiB: the GUI thread stalled %lld ms at most, peak memory grew by %.0f MiB, %lld ms in all",
              kFiles, kFileSize / kMiB, longestStall, memory.growthMib(), clock.elapsed());
        QVERIFY2(packagedOn && packagedOn != QThread::currentThread(), "the package was made on the GUI thread");
        QVERIFY2(memory.growthMib() < 96, qPrintable(QString::number(memory.growthMib())));

        const RecordedPart* file = filePart(feedbackRequest());
        QVERIFY(file);
        QVERIFY2(file->length <= LogCollector::kMaxPackageBytes, qPrintable(QString::number(file->length)));
        QVERIFY(file->length > LogCollector::kMaxPackageBytes - 2 * kMiB);
        QCOMPARE(temporaryFiles(), QStringList());
    }

    // A sender that goes while its package is being made stops it and leaves no file.
    void senderGoesWhilePackaging()
    {
        LogFolder logs;
        for (int i = 0; i < 4; ++i)
            logs.addSparse(QString("run%1.log").arg(i), 100 - i, 512 * 1024 * 1024);
        {
            FeedbackSender sender(&api(), logs.path(), temporaryFolder());
            sender.submitFeedback("Ada", "Lovelace", "ada@example.test", "Going", true);
        }
        QCOMPARE(temporaryFiles(), QStringList());
        QCOMPARE(standIn().requests().size(), 0);
    }

    // The file part the service receives is the package, byte for byte; the package is removed
    // once the service has answered.
    void feedbackWithLogs()
    {
        LogFolder logs;
        logs.add("first.log", 20, "first run\n");
        logs.add("second.log", 10, QByteArray("second run\n\x01\x02\xff", 14));
        FeedbackSender sender(&api(), logs.path(), temporaryFolder());
        EmissionLog log(&sender);
        sender.submitFeedback("Ada", "Lovelace", "ada@example.test", "It works", true);
        QVERIFY(sender.submittingFeedback());
        QVERIFY(log.waitFor("feedbackOk"));
        QVERIFY(!sender.submittingFeedback());
        QCOMPARE(log.names(), (QList<QByteArray> { "submittingFeedbackChanged", "feedbackOk", "submittingFeedbackChanged" }));

        const RecordedRequest request = feedbackRequest();
        const RecordedPart* file = filePart(request);
        QVERIFY(file);
        const QByteArray package = logs.packageOf({ "second.log", "first.log" });
        QCOMPARE(file->length, qint64(package.size()));
        QCOMPARE(file->sha256, sha256(package));
        QCOMPARE(file->filename, QString("blob"));
        QCOMPARE(temporaryFiles(), QStringList());
    }

    void feedbackOutcomes_data()
    {
        QTest::addColumn<bool>("collectLogs");
        QTest::addColumn<bool>("withLogFiles");
        QTest::addColumn<QJsonObject>("rule");
        QTest::addColumn<bool>("fileSent");
        QTest::addColumn<QList<QByteArray>>("expected");
        const QList<QByteArray> ok { "submittingFeedbackChanged", "feedbackOk", "submittingFeedbackChanged" };
        const QList<QByteArray> error { "submittingFeedbackChanged", "feedbackError", "submittingFeedbackChanged" };
        auto answer = [](int status) {
            return QJsonObject { { "method", "POST" }, { "path", "/sec/hub/feedback" }, { "status", status }, { "body", "" } };
        };
        QTest::newRow("without logs") << false << true << QJsonObject() << false << ok;
        QTest::newRow("logs asked for, none there: no file part") << true << false << QJsonObject() << false << ok;
        QTest::newRow("refused as too large (413)") << true << true << answer(413) << true << error;
        QTest::newRow("refused as a bad form (400)") << false << false << answer(400) << false << error;
        QTest::newRow("connection dropped") << true << true
                                            << QJsonObject { { "method", "POST" }, { "path", "/sec/hub/feedback" }, { "action", "drop" } }
                                            << true << error;
    }

    void feedbackOutcomes()
    {
        QFETCH(bool, collectLogs);
        QFETCH(bool, withLogFiles);
        QFETCH(QJsonObject, rule);
        QFETCH(bool, fileSent);
        QFETCH(QList<QByteArray>, expected);
        LogFolder logs;
        if (withLogFiles)
            logs.add("run.log", 5, "a run\n");
        if (!rule.isEmpty())
            standIn().script(rule);
        FeedbackSender sender(&api(), logs.path(), temporaryFolder());
        EmissionLog log(&sender);
        sender.submitFeedback("Ada", "Lovelace", "ada@example.test", "Comment", collectLogs);
        QVERIFY(QTest::qWaitFor([&] { return !sender.submittingFeedback(); }, 20000));
        QCOMPARE(log.names(), expected);
        if (expected.contains("feedbackError"))
            QCOMPARE(log.first("feedbackError").value(0).toInt(), rule.value("status").toInt());
        QVERIFY(standIn().waitForRequests(1));
        const RecordedRequest request = feedbackRequest();
        QCOMPARE(request.parts.size(), fileSent ? 5 : 4);
        QCOMPARE(filePart(request) != nullptr, fileSent);
        QCOMPARE(temporaryFiles(), QStringList());
    }

    // A request that cannot be made (its package gone) ends with an error, and nothing is sent.
    void requestThatCannotBeMade()
    {
        FeedbackSender sender(&api(), QString(), temporaryFolder());
        sender.setPackageSource([] { return temporaryFolder() + "/SarvikHub-gone.log"; });
        EmissionLog log(&sender);
        sender.submitFeedback("Ada", "Lovelace", "ada@example.test", "Comment", true);
        QVERIFY(log.waitFor("feedbackError"));
        QCOMPARE(log.names(), (QList<QByteArray> { "submittingFeedbackChanged", "feedbackError", "submittingFeedbackChanged" }));
        QCOMPARE(log.first("feedbackError"), QVariantList { 0 });
        QVERIFY(!sender.submittingFeedback());
        QCOMPARE(standIn().requests().size(), 0);
    }
};

TESSARY_TEST_MAIN(TestFeedback, QCoreApplication)

#include "tst_feedback.moc"
