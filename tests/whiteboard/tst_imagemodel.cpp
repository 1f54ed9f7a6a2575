#include "app/WorkerExecutorPool.h"
#include "tests/common/TestEnvironment.h"
#include "whiteboard/shapes/ImageCache.h"
#include "whiteboard/shapes/ImageModel.h"
#include "whiteboard/shapes/ShapeJson.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <memory>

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
        QSignalSpy loaded(&model, &ImageModel::imageLoaded);
        model.load(first);
        model.load(second);
        QVERIFY(loaded.wait(signalWait));
        QCOMPARE(model.size(), QSizeF(12, 34));
        QCOMPARE(model.picture(), second);
        QTest::qWait(50);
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
            // Long enough for a read left behind to reach the event loop.
            QTest::qWait(150);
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
