#include "app/WorkerExecutorPool.h"
#include "tests/common/TestEnvironment.h"
#include "tests/whiteboard/PictureServing.h"
#include "whiteboard/painters/ImagePainter.h"
#include "whiteboard/shapes/ImageCache.h"
#include "whiteboard/shapes/ImageModel.h"
#include "whiteboard/shapes/ShapeJson.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Long enough for a loaded machine; a spy returns as soon as its signal arrives.
constexpr int signalWait = 20000;

QString writePicture(const QString& path, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return image.save(path, "PNG") ? path : QString();
}

QString writeFile(const QString& path, const QByteArray& bytes = "downloaded")
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(bytes);
    return path;
}

QString inTemp(const QString& name)
{
    return ImageCache::temporaryFolder() + QLatin1Char('/') + name;
}

QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Watches a named pipe: whoever waits to read it is let go (the pipe is opened for writing and
// closed, an empty read) once the deadline has passed, so that a test that reads it fails
// instead of hanging. Tells whether anyone ever waited.
class PipeWatch
{
public:
    explicit PipeWatch(const QString& path)
        : m_path(QFile::encodeName(path))
        , m_thread([this] { _watch(); })
    {
    }

    ~PipeWatch() { stop(); }

    // Stops watching; true when someone was waiting to read the pipe.
    bool stop()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        return m_read;
    }

private:
    // A reader waiting on the pipe lets a writer open it without waiting.
    void _letGo()
    {
        const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) {
            m_read = true;
            ::close(fd);
        }
    }

    void _watch()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_wake.wait_for(lock, std::chrono::seconds(3), [this] { return m_stopping; })) {
            while (!m_wake.wait_for(lock, std::chrono::milliseconds(20), [this] { return m_stopping; }))
                _letGo();
        }
        _letGo();
    }

    const QByteArray m_path;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    bool m_read = false;
    std::thread m_thread;
};

} // namespace

class TestImageModel : public QObject
{
    Q_OBJECT

private slots:
    // Each case has a cache of its own: none sees what another left in it.
    void init()
    {
        m_cache = std::make_unique<ImageCache>();
        QVERIFY(m_dir.isValid());
    }

    void cleanup() { m_cache.reset(); }

    void loadingAnEmptyPathIsImmediate()
    {
        ImageModel model(services());
        const int idle = WorkerExecutorPool::instance().idleCount();
        QSignalSpy loaded(&model, &ImageModel::imageLoaded);
        model.load(QString());
        QCOMPARE(loaded.count(), 1);
        QVERIFY(model.isLoaded());
        QCOMPARE(WorkerExecutorPool::instance().idleCount(), idle);
    }

    // The file is read on a worker; the size and imageLoaded arrive on the model's thread, and
    // the worker goes back to the pool.
    void loadingAPicture()
    {
        const QString png = writePicture(m_dir.filePath("picture.png"), 40, 25);
        QVERIFY(!png.isEmpty());
        ImageModel model(services());
        model.setSize(QSizeF(5, 5));
        const int idle = WorkerExecutorPool::instance().idleCount();
        QThread* sizeThread = nullptr;
        connect(&model, &ShapeModel::sizeChanged, this, [&] { sizeThread = QThread::currentThread(); }, Qt::DirectConnection);
        QSignalSpy loaded(&model, &ImageModel::imageLoaded);

        model.load(png);
        QVERIFY(!model.isLoaded());
        QCOMPARE(model.path(), png);
        QVERIFY(loaded.wait(signalWait));
        QCOMPARE(loaded.count(), 1);
        QVERIFY(model.isLoaded());
        QCOMPARE(model.size(), QSizeF(40, 25));
        QCOMPARE(model.picture(), png);
        QCOMPARE(sizeThread, QThread::currentThread());
        QCOMPARE(WorkerExecutorPool::instance().idleCount(), idle);
    }

    // An unreadable file still ends in imageLoaded, with the size left as it was.
    void loadingWhatIsNoPicture_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("not a picture") << "garbage.png";
        QTest::newRow("missing file") << "missing.png";
        QTest::newRow("a folder") << "folder";
    }

    void loadingWhatIsNoPicture()
    {
        QFETCH(QString, name);
        writeFile(m_dir.filePath("garbage.png"), "not a picture at all");
        QDir(m_dir.path()).mkpath("folder");
        ImageModel model(services());
        model.setSize(QSizeF(5, 5));
        QSignalSpy loaded(&model, &ImageModel::imageLoaded);
        model.load(m_dir.filePath(name));
        QVERIFY(loaded.wait(signalWait));
        QVERIFY(model.isLoaded());
        QCOMPARE(model.size(), QSizeF(5, 5));
        QVERIFY(model.picture().isEmpty());
    }

    // Only the latest of two loads counts.
    void aLaterLoadReplacesAnEarlierOne()
    {
        const QString first = writePicture(m_dir.filePath("first.png"), 30, 20);
        const QString second = writePicture(m_dir.filePath("second.png"), 12, 34);
        ImageModel model(services());
        const int idle = WorkerExecutorPool::instance().idleCount();
        QSignalSpy loaded(&model, &ImageModel::imageLoaded);
        model.load(first);
        model.load(second);
        QVERIFY(loaded.wait(signalWait));
        QCOMPARE(model.size(), QSizeF(12, 34));
        QCOMPARE(model.picture(), second);
        // The worker goes back once both reads have been answered: the first one's answer is in.
        QTRY_COMPARE_WITH_TIMEOUT(WorkerExecutorPool::instance().idleCount(), idle, signalWait);
        QCOMPARE(loaded.count(), 1);
    }

    // Destroyed while its picture is read, at different moments of the read: nothing arrives
    // afterwards and the worker goes back.
    void destroyedWhileLoading()
    {
        const QString big = writePicture(m_dir.filePath("big.png"), 3000, 3000);
        QVERIFY(!big.isEmpty());
        const int idle = WorkerExecutorPool::instance().idleCount();
        int loadedAfter = 0;
        for (int delay : { 0, 10, 40 }) {
            auto model = std::make_unique<ImageModel>(services());
            QSignalSpy deleted(model.get(), &ImageModel::imageDeleted);
            connect(model.get(), &ImageModel::imageLoaded, this, [&] { ++loadedAfter; });
            for (int i = 0; i < 3; ++i)
                model->load(big);
            QThread::msleep(delay);
            model.reset();
            QCOMPARE(deleted.count(), 1);
            QCOMPARE(WorkerExecutorPool::instance().idleCount(), idle);
            // The worker is back, so a read left behind has posted its answer already.
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        QCOMPARE(loadedAfter, 0);
    }

    void setUrlRecordsTheLocalFile()
    {
        const QString file = writeFile(inTemp("download-1.png"));
        ImageModel withFile(services());
        withFile.load(file);
        withFile.setUrl("https://service.test/p/1.png");
        QCOMPARE(withFile.url(), QStringLiteral("https://service.test/p/1.png"));
        QVERIFY(m_cache->contains(QUrl("https://service.test/p/1.png")));
        QCOMPARE(m_cache->value(QUrl("https://service.test/p/1.png")), file);

        ImageModel withoutFile(services());
        withoutFile.setUrl("https://service.test/p/2.png");
        QCOMPARE(withoutFile.url(), QStringLiteral("https://service.test/p/2.png"));
        QVERIFY(!m_cache->contains(QUrl("https://service.test/p/2.png")));
    }

    // Re-mapping a URL drops the old download; mapping it again to the same file keeps it.
    void cacheRemapping()
    {
        ImageCache& cache = *m_cache;
        const QUrl url("https://service.test/p/3.png");
        const QString a = writeFile(inTemp("a.png"));
        const QString b = writeFile(inTemp("b.png"));
        cache.insert(url, a);
        cache.insert(url, a);
        QVERIFY(QFile::exists(a));
        cache.insert(url, b);
        QVERIFY(!QFile::exists(a));
        QCOMPARE(cache.value(url), b);

        cache.insert(QUrl::fromLocalFile(b), b);
        QVERIFY(!cache.contains(QUrl::fromLocalFile(b)));
    }

    void cacheForgetsAVanishedFile()
    {
        ImageCache& cache = *m_cache;
        const QUrl url("https://service.test/p/4.png");
        const QString file = writeFile(inTemp("vanished.png"));
        cache.insert(url, file);
        QVERIFY(QFile::remove(file));
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("Image cached at .*vanished.png.* has been removed"));
        QVERIFY(!cache.contains(url));
        // Forgotten: no second line.
        QVERIFY(!cache.contains(url));
        QCOMPARE(cache.value(url), QStringLiteral(""));
    }

    // Only files inside the program's temporary folder are ever deleted.
    void cacheDeletesTemporaryFilesOnly()
    {
        ImageCache& cache = *m_cache;
        const QString temp = writeFile(inTemp("temporary.png"));
        const QString outside = writeFile(m_dir.filePath("user-picture.png"));
        const QString sibling = ImageCache::temporaryFolder() + QStringLiteral("-other");
        QVERIFY(QDir().mkpath(sibling));
        const QString besides = writeFile(sibling + QStringLiteral("/picture.png"));
        const QString climbing = ImageCache::temporaryFolder() + QStringLiteral("/../climbing.png");
        writeFile(climbing);

        cache.insert(QUrl("https://service.test/t"), temp);
        cache.insert(QUrl("https://service.test/o"), outside);
        cache.insert(QUrl("https://service.test/s"), besides);
        cache.insert(QUrl("https://service.test/c"), climbing);
        // Re-mapping one outside file leaves it where it is.
        cache.insert(QUrl("https://service.test/o"), temp);
        QVERIFY(QFile::exists(outside));

        cache.clear();
        QVERIFY(!QFile::exists(temp));
        QVERIFY(QFile::exists(outside));
        QVERIFY(QFile::exists(besides));
        QVERIFY(QFile::exists(climbing));
        QVERIFY(!cache.contains(QUrl("https://service.test/s")));
    }

    // A picture is read only when its content is a PNG, JPEG, GIF or BMP, whatever its name: an
    // SVG drawing from another hub would draw this hub's own files into the board (and its
    // exports), wait for good on a pipe it names, or unpack a picture of gigabytes while it
    // claims 100 x 100. Refused by the model made from the file, by a load on the worker and by
    // the painter alike.
    void onlyRasterPicturesAreRead_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QSize>("shown");
        QImage image(40, 25, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QTest::newRow("PNG") << "picture.png" << encoded(image, "PNG") << QSize(40, 25);
        QTest::newRow("PNG named as a drawing") << "picture.svg" << encoded(image, "PNG") << QSize(40, 25);
        QTest::newRow("JPEG without a suffix") << "picture" << encoded(image, "JPEG") << QSize(40, 25);
        // Qt writes no GIF: the smallest one, a single pixel.
        const QByteArray gif("\x47\x49\x46\x38\x39\x61\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00\x21\xf9"
                             "\x04\x01\x00\x00\x00\x00\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3b", 43);
        QTest::newRow("GIF") << "picture.gif" << gif << QSize(1, 1);
        QTest::newRow("BMP") << "picture.bmp" << encoded(image, "BMP") << QSize(40, 25);
        const QByteArray secret = QFile::encodeName(m_dir.filePath("secret.png"));
        QTest::newRow("SVG drawing a local picture") << "drawing.svg" << PictureServing::svgShowing(secret) << QSize();
        QTest::newRow("SVG drawing a local picture, named PNG")
            << "drawing.png" << PictureServing::svgShowing("file://" + secret) << QSize();
        QTest::newRow("SVG naming a pipe") << "drawing.svg"
                                           << PictureServing::svgShowing(QFile::encodeName(m_dir.filePath("pipe.png")))
                                           << QSize();
        QTest::newRow("SVG holding 8000 x 8000 pixels")
            << "drawing.svg"
            << PictureServing::svgShowing("data:image/png;base64," + PictureServing::transparentPng(8000, 8000).toBase64())
            << QSize();
    }

    void onlyRasterPicturesAreRead()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QSize, shown);
        QImage secret(30, 30, QImage::Format_RGB32);
        secret.fill(Qt::red);
        QVERIFY(secret.save(m_dir.filePath("secret.png")));
        const QString pipe = m_dir.filePath("pipe.png");
        QFile::remove(pipe);
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        PipeWatch watch(pipe);
        const QString path = writeFile(m_dir.filePath(name), content);
        QVERIFY(!path.isEmpty());
        const bool accepted = shown.isValid();
        if (!accepted)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Picture .* not shown: .*no PNG, JPEG, GIF or BMP picture"));

        QCOMPARE(ImageModel::acceptablePictureSize(path), shown);
        ImageModel made(services(), path);
        QCOMPARE(made.picture(), accepted ? path : QString());
        QCOMPARE(made.isLoaded(), accepted);

        ImageModel loading(services());
        loading.setSize(QSizeF(5, 5));
        QSignalSpy loaded(&loading, &ImageModel::imageLoaded);
        if (!accepted)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Picture .* not shown: .*no PNG, JPEG, GIF or BMP picture"));
        loading.load(path);
        QVERIFY(loaded.wait(signalWait));
        QCOMPARE(loading.picture(), accepted ? path : QString());
        QCOMPARE(loading.size(), accepted ? QSizeF(shown) : QSizeF(5, 5));

        ImagePainter painter;
        painter.beginLoad(1);
        if (!accepted)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Picture .* not decoded: "));
        painter.decode(path, 1);
        QCOMPARE(painter.hasPicture(), accepted);
        QCOMPARE(painter.pictureSize(), accepted ? shown : QSize(0, 0));
        QVERIFY2(!watch.stop(), "the pipe was read");
    }

    void modelConstructedFromAPictureFile()
    {
        const QString png = writePicture(m_dir.filePath("constructed.png"), 30, 20);
        ImageModel model(services(), png);
        QVERIFY(model.isLoaded());
        QCOMPARE(model.picture(), png);
        QCOMPARE(model.size(), QSizeF(30, 20));
    }

private:
    ShapeServices services() const { return ShapeServices { &WorkerExecutorPool::instance(), m_cache.get() }; }

    QTemporaryDir m_dir;
    std::unique_ptr<ImageCache> m_cache;
};

TESSARY_TEST_MAIN(TestImageModel, QGuiApplication)
#include "tst_imagemodel.moc"
