#include "tests/common/CloudClientSettings.h"
#include "tests/common/CloudStandIn.h"
#include "tests/common/TestEnvironment.h"
#include "tests/whiteboard/PictureServing.h"
#include "whiteboard/shapes/ImageCache.h"
#include "whiteboard/shapes/ImageModel.h"
#include "whiteboard/shapes/PictureDownloader.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Milliseconds a case waits for an answer at most. stalledServerTimesOut() depends on it being
// well above its own bound of 10000.
constexpr int signalWait = 20000;

QByteArray pngOf(int width, int height)
{
    return PictureServing::pngOf(QSize(width, height), Qt::darkMagenta);
}

// A few bytes that declare a picture of width x height pixels: what a hostile hub would send to
// make a decoder allocate gigabytes.
QByteArray pngHeaderOnly(quint32 width, quint32 height)
{
    using namespace PictureServing;
    // The data chunk is filler, so the size has to be judged from the header, before any decoding:
    // 20000 x 20000 is 400 million pixels, or 1.6 GB at 4 bytes each.
    return pngHeader(width, height) + pngChunk("IDAT", QByteArray(64, '\0')) + pngChunk("IEND", QByteArray());
}

QStringList temporaryFiles()
{
    // Hidden and system entries are included so that dot files and dangling links count as
    // leftovers too.
    return QDir(ImageCache::temporaryFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

} // namespace

class TestPictureDownload : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(m_cloud.start(), qPrintable(m_cloud.errorText()));
        QVERIFY(!ImageCache::temporaryFolder().isEmpty());
    }

    void init()
    {
        m_cloud.reset();
        m_cache = std::make_unique<ImageCache>();
        // The downloader is given a plain pointer to the cache, so the cache is made first here
        // and destroyed last in cleanup().
        m_downloader = std::make_unique<PictureDownloader>(cloudClientSettings(m_cloud), m_cache.get());
    }

    void cleanup()
    {
        m_downloader.reset();
        m_cache.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Whatever a case downloaded went with its cache; nothing else is left in the folder.
        QCOMPARE(temporaryFiles(), QStringList());
    }

    // The second open of a board reads the picture from disk: one request for two downloads.
    void secondOpenIsACacheHit()
    {
        serve("/pictures/board.png", pngOf(64, 48));
        const QString first = fetch(url("/pictures/board.png"));
        QVERIFY(!first.isEmpty());
        QVERIFY(ImageCache::isTemporaryFile(first));
        QCOMPARE(QImage(first).size(), QSize(64, 48));
        QCOMPARE(m_cache->value(url("/pictures/board.png")), first);

        const QString second = fetch(url("/pictures/board.png"));
        QCOMPARE(second, first);
        // One request for two fetches: the second was answered from the cache.
        QCOMPARE(pictureRequests(), 1);
        // Readable by this user only, like everything in the private folder.
        QCOMPARE(QFileInfo(first).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
    }

    void stalledServerTimesOut()
    {
        m_cloud.script({ { "method", "GET" }, { "path", "/pictures/stalled.png" }, { "action", "stall" } });
        // Starts from the current limits so that only the stall time changes. The next case gets a
        // new downloader, so the 300 ms do not carry over.
        PictureDownloader::Limits limits = m_downloader->limits();
        limits.stallTimeoutMs = 300;
        m_downloader->setLimits(limits);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(failure(url("/pictures/stalled.png")), int(PictureDownload::TimedOut));
        // Shows that the 300 ms limit ended the download, and not some much longer default.
        QVERIFY(clock.elapsed() < 10000);
        QCOMPARE(m_downloader->runningCount(), 0);
        QCOMPARE(m_cache->count(), 0);
    }

    // Refused without a crash, nothing decoded, nothing cached, no file left.
    void refused_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("expected");
        QByteArray large(30 * 1024 * 1024, 'x');
        // With a PNG signature in front, the body passes for a picture by its first bytes, which
        // leaves its size as the reason to refuse it.
        large.replace(0, 8, QByteArray("\x89PNG\r\n\x1a\n", 8));
        QTest::newRow("30 MB file") << large << 200 << int(PictureDownload::TooLarge);
        QTest::newRow("20000 x 20000 picture") << pngHeaderOnly(20000, 20000) << 200 << int(PictureDownload::TooManyPixels);
        QTest::newRow("9000 x 9000 picture") << pngHeaderOnly(9000, 9000) << 200 << int(PictureDownload::TooManyPixels);
        QTest::newRow("no picture") << QByteArray("<html>not a picture</html>") << 200 << int(PictureDownload::NotAPicture);
        // Drawings are no pictures: this one would show a file of this hub on the board.
        QTest::newRow("SVG drawing a local file")
            << PictureServing::svgShowing(QFile::encodeName(localPicture())) << 200
            << int(PictureDownload::NotAPicture);
        QTest::newRow("SVG holding 8000 x 8000 pixels")
            << PictureServing::svgShowing("data:image/png;base64," + PictureServing::transparentPng(8000, 8000).toBase64())
            << 200 << int(PictureDownload::NotAPicture);
        QTest::newRow("not found") << QByteArray("{}") << 404 << int(PictureDownload::HttpError);
        QTest::newRow("redirect") << QByteArray() << 302 << int(PictureDownload::HttpError);
    }

    void refused()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(int, expected);
        // The body travels as Base64 because a JSON string cannot hold arbitrary bytes.
        QJsonObject rule { { "method", "GET" }, { "path", "/pictures/refused.png" }, { "status", status },
                           { "bodyBase64", QString::fromLatin1(body.toBase64()) } };
        if (status == 302)
            rule.insert("headers", QJsonObject { { "Location", url("/pictures/board.png").toString() } });
        m_cloud.script(rule);
        QCOMPARE(failure(url("/pictures/refused.png")), expected);
        QCOMPARE(m_cache->count(), 0);
        // In the redirect row this shows that the Location was not followed, since that would have
        // been a second request.
        QCOMPARE(pictureRequests(), 1);
    }

    // Addresses named by other hubs that are not the service's file host are never opened.
    void onlyTheServiceIsAsked_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("file") << QStringLiteral("file:///etc/passwd");
        QTest::newRow("qrc") << QStringLiteral("qrc:/ui/main.qml");
        // Data functions run after initTestCase(), so the server's ports are known here. This row
        // and the next three each change one part of the service's address: scheme, host, port or
        // user info.
        QTest::newRow("plain http") << QStringLiteral("http://127.0.0.1:%1/canvas/api/pictures/board.png").arg(m_cloud.restPort());
        QTest::newRow("other host") << QStringLiteral("https://localhost:%1/canvas/api/pictures/board.png").arg(m_cloud.restPort());
        QTest::newRow("other port") << QStringLiteral("https://127.0.0.1:%1/canvas/api/pictures/board.png").arg(m_cloud.webPort());
        QTest::newRow("user info") << QStringLiteral("https://a:b@127.0.0.1:%1/canvas/api/pictures/board.png").arg(m_cloud.restPort());
        QTest::newRow("relative") << QStringLiteral("/etc/passwd");
    }

    void onlyTheServiceIsAsked()
    {
        QFETCH(QString, address);
        // The picture is really there, so an address that got through would show up as a request
        // in the count below.
        serve("/pictures/board.png", pngOf(8, 8));
        QCOMPARE(failure(QUrl(address)), int(PictureDownload::NotAllowed));
        QCOMPARE(pictureRequests(), 0);
    }

    // A picture deleted meanwhile (its model gone) is never added: no answer, no file, no entry.
    void ownerGoneWhileDownloading()
    {
        m_cloud.script({ { "method", "GET" }, { "path", "/pictures/slow.png" }, { "action", "stall" } });
        auto model = std::make_unique<ImageModel>();
        PictureDownload* download = m_downloader->download(url("/pictures/slow.png"), model.get());
        QSignalSpy finished(download, &PictureDownload::finished);
        QSignalSpy failed(download, &PictureDownload::failed);
        // The model may go only once the request has reached the server; otherwise the case would
        // not test a download under way.
        QVERIFY(m_cloud.waitForRequests(1));
        QTRY_COMPARE(m_downloader->runningCount(), 1);
        model.reset();
        // Checked without polling: the download has to stop while its owner is being destroyed,
        // not at some later turn of the event loop.
        QCOMPARE(m_downloader->runningCount(), 0);
        QVERIFY(m_cloud.waitForMarker());
        QCOMPARE(finished.count() + failed.count(), 0);
        QCOMPARE(m_cache->count(), 0);
    }

    // The cache deletes inside the private folder only, judged on real paths.
    void cacheDeletesOnlyItsOwnDownloads()
    {
        QTemporaryDir outside;
        const QString userFile = outside.filePath("holiday.png");
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(userFile));
        const QString link = ImageCache::temporaryFolder() + QStringLiteral("/link.png");
        // A link that lies in the folder but whose real path is outside it. It is removed by hand
        // at the end, because cleanup() expects an empty folder.
        QVERIFY(QFile::link(userFile, link));
        // Starts with the folder's name, leads out of it.
        const QString sneaky = ImageCache::temporaryFolder() + QLatin1Char('/')
            + QDir(ImageCache::temporaryFolder()).relativeFilePath(userFile);
        // For a folder /tmp/x, the third path looks like /tmp/x/../y/holiday.png: comparing the
        // start of the text would accept it, resolving it does not.
        m_cache->insert(QUrl("https://host/a.png"), userFile);
        m_cache->insert(QUrl("https://host/b.png"), link);
        m_cache->insert(QUrl("https://host/c.png"), sneaky);
        m_cache->clear();
        QVERIFY(QFileInfo::exists(userFile));
        QVERIFY(QFileInfo(link).isSymLink());
        QFile::remove(link);
    }

    // Bounded: the least recently used downloads go when the table is full.
    void cacheIsBounded()
    {
        m_cache->setLimits(1024 * 1024, 2);
        QStringList files;
        for (int i = 0; i < 3; ++i) {
            serve(QStringLiteral("/pictures/%1.png").arg(i), pngOf(16 + i, 16));
            files << fetch(url(QStringLiteral("/pictures/%1.png").arg(i)));
            QVERIFY(!files.last().isEmpty());
        }
        // Three downloads against a limit of two: the first is the one used longest ago, so both
        // its entry and its file go.
        QCOMPARE(m_cache->count(), 2);
        QVERIFY(!QFileInfo::exists(files.at(0)));
        QVERIFY(QFileInfo::exists(files.at(1)));
        QVERIFY(QFileInfo::exists(files.at(2)));
        QVERIFY(!m_cache->contains(url("/pictures/0.png")));
    }

private:
    QUrl url(const QString& path) const { return QUrl(m_cloud.baseUrl() + path); }

    // A picture of this hub's own, outside the download folder.
    QString localPicture()
    {
        // Kept in a directory of the test object, because the data function calls this before
        // init() has made a cache.
        const QString path = m_files.filePath(QStringLiteral("own.png"));
        QImage picture(16, 16, QImage::Format_RGB32);
        picture.fill(Qt::red);
        return picture.save(path) ? path : QString();
    }

    void serve(const QString& path, const QByteArray& body) { PictureServing::servePicture(m_cloud, path, body); }

    int pictureRequests() { return PictureServing::pictureRequests(m_cloud); }

    QString fetch(const QUrl& address)
    {
        PictureDownload* download = m_downloader->download(address);
        // The spies are attached after download() returns, so the outcome must be signalled later,
        // from the event loop, even on a cache hit. An empty string means that no file came.
        QSignalSpy finished(download, &PictureDownload::finished);
        QSignalSpy failed(download, &PictureDownload::failed);
        if (!finished.wait(signalWait) || failed.count() > 0)
            return QString();
        return finished.at(0).at(0).toString();
    }

    int failure(const QUrl& address)
    {
        PictureDownload* download = m_downloader->download(address);
        QSignalSpy finished(download, &PictureDownload::finished);
        QSignalSpy failed(download, &PictureDownload::failed);
        // -1 stands for a download that succeeded or gave no answer in time, so a case sees a
        // mismatch instead of a reason.
        if (!failed.wait(signalWait) || finished.count() > 0)
            return -1;
        return failed.at(0).at(0).toInt();
    }

    CloudStandIn m_cloud;
    QTemporaryDir m_files;
    std::unique_ptr<ImageCache> m_cache;
    // Declared after the cache it points to, so it is also destroyed before it when the test
    // object goes.
    std::unique_ptr<PictureDownloader> m_downloader;
};

TESSARY_TEST_MAIN(TestPictureDownload, QGuiApplication)
#include "tst_picturedownload.moc"
