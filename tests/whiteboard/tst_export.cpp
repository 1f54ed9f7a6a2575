/*
 * Runs the board exports and the desktop grab for real and judges them by the files they leave
 * behind. An exporter gets a board and a local target, works while the test turns the event loop,
 * and reports through a signal that a spy, set up before the run starts, has to catch. The result
 * is then read back as an image, PDFs by way of the command line tools pdfinfo and pdftoppm, and
 * compared pixel by pixel at points mapped from board to picture. Failures are provoked with
 * unwritable targets, a blocked thread pool and a child process with limited file size, and there
 * the folder's content counts as much as the signal. A fresh temporary folder for each data row
 * makes exact folder listings possible.
 */
#include "tests/common/TestEnvironment.h"
#include "tests/whiteboard/ExportBoard.h"
#include "tests/whiteboard/MixedBoard.h"
#include "whiteboard/export/BoardSnapshot.h"
#include "whiteboard/export/ExportRun.h"
#include "whiteboard/export/ImageExporter.h"
#include "whiteboard/export/PDFExporter.h"
#include "whiteboard/export/ScreenshotWorker.h"
#include "whiteboard/shapes/EllipseModel.h"
#include "whiteboard/shapes/ImageModel.h"
#include "whiteboard/shapes/PostItModel.h"
#include "whiteboard/shapes/ImageCache.h"
#include "whiteboard/shapes/RectangleModel.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QRegularExpressionMatch>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <cerrno>
#include <cstring>
#include <memory>

namespace {

// Milliseconds, as an upper bound for exports, the child process and the capture thread. A wait
// ends as soon as its signal comes, so only a failing test takes this long.
constexpr int signalWait = 60000;
using ExportBoard::blueEllipse;
using ExportBoard::redRect;
const QRectF boardArea = ExportBoard::area;

// Holds every thread of the global pool, so that an export queued meanwhile has not started. The
// semaphores are shared with the held tasks, which may still be waking when the blocker is gone.
class PoolBlocker
{
public:
    // Returns only when every pool thread sits in one of these tasks. Work already running in the
    // pool has to end first, because the last tasks start only when a thread comes free.
    PoolBlocker()
        : m_threads(QThreadPool::globalInstance()->maxThreadCount())
    {
        for (int i = 0; i < m_threads; ++i)
            QThreadPool::globalInstance()->start([gates = m_gates] {
                // Reports that this task now occupies a thread, then parks on the second semaphore
                // until the destructor lets it go.
                gates->started.release();
                gates->release.acquire();
            });
        // Waits for one release from each task. Without it an export queued right afterwards could
        // still find a free thread and finish before the test cancels it.
        m_gates->started.acquire(m_threads);
    }
    // Hands out one permit per held task, so all of them end and the pool moves on to the exports
    // queued behind them. This happens also when a failed check leaves the test early.
    ~PoolBlocker() { m_gates->release.release(m_threads); }

private:
    struct Gates
    {
        QSemaphore started;
        QSemaphore release;
    };
    // Read once, so that the number of tasks started, awaited and released stays the same even if
    // the pool's limit changes meanwhile.
    int m_threads;
    // Each task's lambda copies this pointer, so the semaphores live until the last task has
    // returned from acquire.
    std::shared_ptr<Gates> m_gates = std::make_shared<Gates>();
};

BoardSnapshot testBoard()
{
    return ExportBoard::board();
}

// The tool's output, or a null string when it did not run to a good end.
QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // A program that could not be started also ends here, since waitForFinished then returns
    // false.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QString();
    // The added line end keeps a good run apart from a failed one: pdftoppm prints nothing when it
    // succeeds, and renderPage takes a null string for failure. It also ends the last line for
    // patterns that look for a line end.
    return QString::fromUtf8(process.readAllStandardOutput()) + QLatin1Char('\n');
}

// Returns the path, so that a call can stand directly in a list of sources, or a null string when
// the picture could not be saved.
QString writePicture(const QString& path, const QSize& size, const QColor& color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image.save(path) ? path : QString();
}

// Pixels that do not compress, so that the file made of them is long.
QString writeNoise(const QString& path, const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    // A fixed seed gives the same pixels, and so the same file length, on every run.
    QRandomGenerator random(7);
    // Filled line by line: in this 32-bit format a scan line holds exactly width values of 32
    // bits, and the top byte of each is ignored.
    for (int y = 0; y < size.height(); ++y)
        random.fillRange(reinterpret_cast<quint32*>(image.scanLine(y)), size.width());
    return image.save(path) ? path : QString();
}

// Each channel may be off by up to 39, which lets rendering differences pass but not the blend at
// an edge: half red over white is about (255, 128, 128) and counts as neither red nor white.
bool near(const QColor& a, const QColor& b)
{
    return qAbs(a.red() - b.red()) < 40 && qAbs(a.green() - b.green()) < 40 && qAbs(a.blue() - b.blue()) < 40;
}

// Where a board point lands in a picture of size when the board area is fitted and centred.
QPoint mapped(const QPointF& board, const QSize& size)
{
    // The smaller ratio fits the whole area in. For an area of 1600 x 900 in a picture of 320 x
    // 240 the ratios are 0.2 and 0.267, so 0.2 is taken: the board covers 320 x 180 pixels, with
    // 30 empty rows above and below.
    const double s = qMin(size.width() / boardArea.width(), size.height() / boardArea.height());
    const QPointF centre(size.width() / 2.0, size.height() / 2.0);
    return (centre + (board - boardArea.center()) * s).toPoint();
}

// Where a board rectangle lands in a picture of size when the board area is fitted and centred.
QRectF mappedBox(const QRectF& board, const QSize& size)
{
    // The same fit as in mapped, but left unrounded, because the result is compared within a
    // tolerance rather than used as a pixel index.
    const double s = qMin(size.width() / boardArea.width(), size.height() / boardArea.height());
    const QPointF centre(size.width() / 2.0, size.height() / 2.0);
    return QRectF(centre + (board.topLeft() - boardArea.center()) * s, board.size() * s);
}

// The rectangle around every pixel of colour; empty when there is none.
QRectF colouredBox(const QImage& image, const QColor& colour)
{
    // Starts as a null rectangle, which adds nothing to a union, so the first matching pixel alone
    // sets the box. One stray pixel of the colour anywhere in the picture widens it, so the check
    // also notices paint in wrong places.
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (near(image.pixelColor(x, y), colour))
                box |= QRect(x, y, 1, 1);
        }
    }
    // The conversion keeps width and height, so the right edge lies behind the last pixel: a lone
    // pixel at x = 5 spans 5 to 6. That makes the box comparable with mappedBox, which works with
    // edges and not with pixel indices.
    return QRectF(box);
}

bool sameBox(const QRectF& a, const QRectF& b, double tolerance)
{
    // Compares the four edges rather than position and size, so a shift and a wrong scale cannot
    // cancel each other out unnoticed.
    return qAbs(a.left() - b.left()) <= tolerance && qAbs(a.top() - b.top()) <= tolerance
        && qAbs(a.right() - b.right()) <= tolerance && qAbs(a.bottom() - b.bottom()) <= tolerance;
}

QString boxText(const QRectF& box)
{
    return QStringLiteral("(%1, %2) %3 x %4").arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height());
}

// The line export_child printed, or a null string when it did not end well. limit is a number of
// bytes or "none".
QString exportInChild(const QString& limit, const QStringList& arguments)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Lets the child run without a display, whatever platform this test itself runs on.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(environment);
    // Error output goes straight to the test's own log, so only standard output ends up in the
    // answer.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationDirPath() + QStringLiteral("/export_child"), QStringList { limit } + arguments);
    // A reported export failure must still exit with 0, because its text is read from the answer.
    // A crash or another exit code gives a null string, which matches neither "completed" nor
    // "failed".
    if (!child.waitForFinished(signalWait) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return QString();
    return QString::fromUtf8(child.readAllStandardOutput()).trimmed();
}

} // namespace

// Each test makes its own exporters and attaches the spies before starting them. The test
// functions share only the two folders, of which init renews the first.
class TestExport : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Replacing the pointer removes the previous row's folder with its files, so a leftover of
        // one row cannot show up in the listing of the next.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    void targetNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("expected");
        QTest::newRow("pdf without suffix") << "board" << ".pdf" << "board.pdf";
        QTest::newRow("pdf upper case") << "board.PDF" << ".pdf" << "board.PDF";
        // Only the suffix all in lower case or all in upper case is accepted as it stands; mixed
        // case counts as part of the name and gets the suffix added.
        QTest::newRow("pdf mixed case") << "board.Pdf" << ".pdf" << "board.Pdf.pdf";
        QTest::newRow("png upper case") << "thumb.PNG" << ".png" << "thumb.PNG";
        QTest::newRow("png without suffix") << "thumb" << ".png" << "thumb.png";
    }

    void targetNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, suffix);
        QFETCH(QString, expected);
        QCOMPARE(exportTargetPath(QUrl::fromLocalFile("/data/" + name), suffix), "/data/" + expected);
        // A target that is not a local file has no path to write to and gives an empty string.
        QCOMPARE(exportTargetPath(QUrl("https://example.test/" + name), suffix), QString());
    }

    // A1 landscape pages, the shapes where the board has them.
    void pdfOfBoards()
    {
        PDFExporter exporter;
        QSignalSpy completed(&exporter, &PDFExporter::completed);
        exporter.runBoards(QUrl::fromLocalFile(m_dir->filePath("boards")), { testBoard(), testBoard() });
        QCOMPARE(exporter.state(), int(ExportRun::Running));
        // The spy's wait counts only signals that arrive while it is waiting, so the exporter has
        // to report from the event loop and not from within runBoards.
        QVERIFY(completed.wait(signalWait));
        const QString path = m_dir->filePath("boards.pdf");
        QCOMPARE(completed.at(0).at(0).toString(), path);
        // After a finished PDF the state goes back to Idle, while ImageExporter stays at Finished,
        // as pngSizes checks.
        QCOMPARE(exporter.state(), int(ExportRun::Idle));
        checkPages(path, 2);

        const QImage page = renderPage(path, 1);
        QVERIFY(!page.isNull());
        QVERIFY(page.width() > page.height());
        QVERIFY(near(page.pixelColor(mapped(redRect.center(), page.size())), Qt::red));
        QVERIFY(near(page.pixelColor(mapped(blueEllipse.center(), page.size())), Qt::blue));
        // This point and the next lie outside both shapes and must show bare page, which a
        // stretched or shifted board would likely cover.
        QVERIFY(near(page.pixelColor(mapped(QPointF(1500, 150), page.size())), Qt::white));
        QVERIFY(near(page.pixelColor(mapped(QPointF(300, 700), page.size())), Qt::white));
        // The complete listing also proves that no intermediate file stays beside the result.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList { "boards.pdf" });
    }

    // One page per picture, each scaled by the first one's factor; a missing one is a blank page.
    void pdfOfThumbnails()
    {
        const QStringList source { writePicture(m_dir->filePath("1.png"), QSize(320, 180), Qt::green),
                                   m_dir->filePath("missing.png"),
                                   writePicture(m_dir->filePath("3.png"), QSize(160, 90), Qt::red) };
        PDFExporter exporter;
        QSignalSpy completed(&exporter, &PDFExporter::completed);
        QSignalSpy ignored(&exporter, &PDFExporter::failed);
        // The call with true has to stay without effect on the signals: one completion and no
        // failure are counted in all, and the pages checked below are those of the second target.
        exporter.run(true, QUrl::fromLocalFile(m_dir->filePath("all.pdf")), source);
        exporter.run(false, QUrl::fromLocalFile(m_dir->filePath("thumbs.pdf")), source);
        QVERIFY(completed.wait(signalWait));
        QCOMPARE(completed.count(), 1);
        QCOMPARE(ignored.count(), 0);
        checkPages(m_dir->filePath("thumbs.pdf"), 3);
        const QImage first = renderPage(m_dir->filePath("thumbs.pdf"), 1);
        QVERIFY(near(first.pixelColor(first.width() / 2, first.height() / 2), Qt::green));
        const QImage blank = renderPage(m_dir->filePath("thumbs.pdf"), 2);
        QVERIFY(near(blank.pixelColor(blank.width() / 2, blank.height() / 2), Qt::white));
        // Half the size of the first, at the first one's scale: its top-left quarter of the page.
        const QImage third = renderPage(m_dir->filePath("thumbs.pdf"), 3);
        // The picture of 160 x 90 fills half the page's width and height at the first one's
        // factor, so a third of the way in is red and three quarters is white. Fitted to the page
        // by itself, it would be red at both points.
        QVERIFY(near(third.pixelColor(third.width() / 3, third.height() / 3), Qt::red));
        QVERIFY(near(third.pixelColor(third.width() * 3 / 4, third.height() * 3 / 4), Qt::white));
    }

    void pngSizes_data()
    {
        QTest::addColumn<QSize>("requested");
        QTest::addColumn<QSize>("expected");
        // The request has another shape than the board of 1600 x 900. The file keeps the requested
        // size, with the board centred in it at a scale of 0.2.
        QTest::newRow("thumbnail") << QSize(320, 240) << QSize(320, 240);
        QTest::newRow("board picture") << QSize(1920, 1080) << QSize(1920, 1080);
        // An empty size asks for the board's own size, one pixel per board unit.
        QTest::newRow("own size") << QSize(0, 0) << QSize(1600, 900);
    }

    void pngSizes()
    {
        QFETCH(QSize, requested);
        QFETCH(QSize, expected);
        ImageExporter exporter;
        exporter.setBoard(testBoard());
        exporter.setTargetSize(requested);
        QSignalSpy completed(&exporter, &ImageExporter::completed);
        exporter.run(false, QUrl::fromLocalFile(m_dir->filePath("thumb")));
        QVERIFY(completed.wait(signalWait));
        QCOMPARE(completed.at(0).at(0).toString(), m_dir->filePath("thumb.png"));
        // Finished is a lasting state here, unlike the PDF exporter's return to Idle.
        QCOMPARE(exporter.state(), int(ExportRun::Finished));
        const QImage image(m_dir->filePath("thumb.png"));
        QCOMPARE(image.size(), expected);
        QVERIFY(near(image.pixelColor(mapped(redRect.center(), image.size())), Qt::red));
        QVERIFY(near(image.pixelColor(mapped(blueEllipse.center(), image.size())), Qt::blue));
    }

    // Strokes, notes, text boxes, pictures and turned shapes land where the board has them; the
    // text's picture is neither drawn nor fetched.
    void everyKindOfShapeIsDrawn()
    {
        // Stands in for the web server that the text's picture points to. It never answers, it
        // only records whether somebody connected.
        QTcpServer listener;
        QVERIFY(listener.listen(QHostAddress::LocalHost));
        const QString photo = writePicture(m_dir->filePath("photo.png"), QSize(200, 100), Qt::magenta);
        // Owns the models until the test ends, so the plain pointers handed to the snapshot stay
        // valid throughout the export.
        std::vector<std::unique_ptr<ShapeModel>> models;
        models.emplace_back(MixedBoard::stroke({ { 100, 700 }, { 300, 700 }, { 500, 700 } }, Qt::darkGreen, 30));
        auto* note = new PostItModel;
        note->setPosition(QPointF(700, 100));
        note->setSize(QSizeF(300, 300));
        note->setText(QStringLiteral("<p>note</p>"));
        models.emplace_back(note);
        auto* text = new TextModel;
        text->setPosition(QPointF(1100, 100));
        text->setSize(QSizeF(400, 200));
        text->setBackgroundColor(Qt::cyan);
        text->setText(QStringLiteral("<p>see <img src=\"http://127.0.0.1:%1/p.png\" width=300 height=150></p>")
                          .arg(listener.serverPort()));
        models.emplace_back(text);
        auto* picture = new ImageModel(photo);
        picture->setPosition(QPointF(1100, 500));
        picture->setSize(QSizeF(400, 200));
        models.emplace_back(picture);
        // Turned a quarter about its centre: 100 wide, 400 tall on the board.
        models.emplace_back(MixedBoard::twoPoint<RectangleModel>({ 650, 500 }, { 1050, 600 }, Qt::red, 2, Qt::red));
        // The box from (650, 500) to (1050, 600) has its centre at (850, 550); after the quarter
        // turn it covers x 800 to 900 and y 350 to 750.
        models.back()->setRotation(90);
        QList<const ShapeModel*> shapes;
        for (const auto& model : models)
            shapes.append(model.get());

        ImageExporter exporter;
        exporter.setBoard(BoardSnapshot::fromModels(shapes, boardArea));
        QSignalSpy completed(&exporter, &ImageExporter::completed);
        exporter.run(false, QUrl::fromLocalFile(m_dir->filePath("kinds.png")));
        QVERIFY(completed.wait(signalWait));
        const QImage image(m_dir->filePath("kinds.png"));
        QCOMPARE(image.size(), QSize(1600, 900));
        // Keeps a copy for looking at by eye when the variable names a file; the checks do not
        // depend on it.
        if (qEnvironmentVariableIsSet("TESSARY_EXPORT_PICTURE"))
            image.save(qEnvironmentVariable("TESSARY_EXPORT_PICTURE"));
        // With no target size set and an area of 1600 x 900, pixel and board coordinates are the
        // same here, so the points need no mapping.
        QVERIFY(near(image.pixelColor(300, 700), Qt::darkGreen));
        // Near the note's lower left corner, clear of the turned rectangle, which overlaps the
        // note from x = 800 on.
        QVERIFY(near(image.pixelColor(720, 380), QColor("#ffe401")));
        QVERIFY(near(image.pixelColor(1480, 280), Qt::cyan));
        QVERIFY(near(image.pixelColor(1300, 600), Qt::magenta));
        QVERIFY(near(image.pixelColor(850, 400), Qt::red));
        // Inside the rectangle only when it is turned. The next point, (700, 550), is inside only
        // when it is not, so the pair catches a lost rotation.
        QVERIFY(near(image.pixelColor(850, 700), Qt::red));
        QVERIFY(near(image.pixelColor(700, 550), Qt::white));
        // A connection of the test's own: one the export had opened would be taken before it.
        QTcpSocket marker;
        marker.connectToHost(QHostAddress::LocalHost, listener.serverPort());
        QVERIFY(marker.waitForConnected(5000));
        QVERIFY(listener.waitForNewConnection(5000));
        // Qt makes the server the parent of this socket. Declared after the listener, it is
        // destroyed first and takes itself off the parent, so it is not deleted twice.
        const std::unique_ptr<QTcpSocket> first(listener.nextPendingConnection());
        // Pending connections come out in order of arrival. Equal ports show that the first one is
        // the marker's, so nobody connected during the export.
        QCOMPARE(first->peerPort(), marker.localPort());
    }

    // Reported as failures, with the reason; nothing left behind.
    void unwritableTargetsFail_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("read-only folder") << "locked/board";
        // Refused to every user, root included.
        QTest::newRow("proc") << "/proc/tessary-board";
        QTest::newRow("missing folder") << "nowhere/deeper/board";
        // The exporters add their suffix, so this name leads to folder.pdf and folder.png, which
        // are both made as directories below.
        QTest::newRow("a folder") << "folder";
    }

    void unwritableTargetsFail()
    {
        QFETCH(QString, target);
        QVERIFY(QDir(m_dir->path()).mkpath("locked"));
        QVERIFY(QDir(m_dir->path()).mkpath("folder.pdf"));
        QVERIFY(QDir(m_dir->path()).mkpath("folder.png"));
        // The folder can be listed and entered, but no file can be created in it.
        QFile::setPermissions(m_dir->filePath("locked"), QFile::ReadOwner | QFile::ExeOwner);
        const QUrl url = QUrl::fromLocalFile(target.startsWith('/') ? target : m_dir->filePath(target));
        // A user with rights over all files, such as root, is not held back by the permissions, so
        // only this row is skipped; the others fail for different reasons.
        if (target.startsWith("locked") && QFileInfo(m_dir->filePath("locked")).isWritable())
            QSKIP("this user writes into read-only folders");

        PDFExporter pdf;
        QSignalSpy pdfFailed(&pdf, &PDFExporter::failed);
        QSignalSpy pdfCompleted(&pdf, &PDFExporter::completed);
        pdf.runBoards(url, { testBoard() });
        QVERIFY(pdfFailed.wait(signalWait));
        QCOMPARE(pdfCompleted.count(), 0);
        // The reason has to be there by the time the signal has arrived, since that is when a
        // caller would show it.
        QVERIFY(!pdf.errorString().isEmpty());

        ImageExporter png;
        png.setBoard(testBoard());
        png.setTargetSize(QSize(320, 240));
        QSignalSpy pngFailed(&png, &ImageExporter::failed);
        QSignalSpy pngCompleted(&png, &ImageExporter::completed);
        png.run(false, url);
        QVERIFY(pngFailed.wait(signalWait));
        QCOMPARE(pngCompleted.count(), 0);
        QCOMPARE(png.state(), int(ExportRun::Failed));
        // Hidden files are listed too, so a temporary file under a name with a leading dot would
        // be noticed.
        QCOMPARE(QDir(m_dir->filePath("locked")).entryList(QDir::Files | QDir::Hidden), QStringList());
        QFile::setPermissions(m_dir->filePath("locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // A cancelled or timed-out export leaves the user's file byte for byte; a finished one
    // replaces it. Nothing else is left in the folder.
    void existingFilesSurvive_data()
    {
        QTest::addColumn<bool>("pdf");
        QTest::addColumn<bool>("timedOut");
        QTest::newRow("pdf cancelled") << true << false;
        QTest::newRow("pdf timed out") << true << true;
        QTest::newRow("png cancelled") << false << false;
        QTest::newRow("png timed out") << false << true;
    }

    void existingFilesSurvive()
    {
        QFETCH(bool, pdf);
        QFETCH(bool, timedOut);
        const QString path = m_dir->filePath(pdf ? "mine.pdf" : "mine.png");
        // Begins like a real PDF, so that a file merely looking like one is not enough to tell the
        // old document from a new one.
        const QByteArray original("%PDF-1.4 the user's own document\n");
        writeFile(path, original);
        const QUrl url = QUrl::fromLocalFile(path);

        // Held by the common base so that both kinds share the code after the block. It outlives
        // the blocker, because the exporter may report only once the pool runs again, and the
        // spies declared after it go first.
        std::unique_ptr<QObject> exporter;
        std::unique_ptr<QSignalSpy> completed, failed, canceled;
        {
            // Keeps the export queued until the closing brace. Otherwise a fast export could
            // finish before the cancel or within the 50 ms, and the row would test nothing.
            PoolBlocker blocker;
            if (pdf) {
                auto* e = new PDFExporter;
                exporter.reset(e);
                completed = std::make_unique<QSignalSpy>(e, &PDFExporter::completed);
                failed = std::make_unique<QSignalSpy>(e, &PDFExporter::failed);
                canceled = std::make_unique<QSignalSpy>(e, &PDFExporter::canceled);
                // Also set for the cancelled rows, where it cannot come first: cancel follows
                // directly on the start, before the event loop can deliver a timer.
                e->setTimeout(50);
                e->runBoards(url, { testBoard() });
                // Turns the event loop so that the timeout can fire. The state must become Failed
                // while the export's task is still waiting for a thread.
                if (timedOut)
                    QTRY_COMPARE(e->state(), int(ExportRun::Failed));
                else
                    e->cancel();
            } else {
                auto* e = new ImageExporter;
                exporter.reset(e);
                completed = std::make_unique<QSignalSpy>(e, &ImageExporter::completed);
                failed = std::make_unique<QSignalSpy>(e, &ImageExporter::failed);
                canceled = std::make_unique<QSignalSpy>(e, &ImageExporter::canceled);
                e->setBoard(testBoard());
                e->setTimeout(50);
                e->run(false, url);
                if (timedOut)
                    QTRY_COMPARE(e->state(), int(ExportRun::Failed));
                else
                    e->cancel();
            }
        }
        // Accepts whichever report comes and requires exactly one in total; the next line then
        // checks that it is the right kind.
        QTRY_COMPARE(completed->count() + failed->count() + canceled->count(), 1);
        QCOMPARE(timedOut ? failed->count() : canceled->count(), 1);
        // Read after the blocker has gone, when the abandoned task was free to run, so this also
        // covers a late start that would overwrite the file.
        QCOMPARE(readWholeFile(path), original);
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList { QFileInfo(path).fileName() });

        if (pdf) {
            PDFExporter again;
            QSignalSpy done(&again, &PDFExporter::completed);
            again.runBoards(url, { testBoard() });
            QVERIFY(done.wait(signalWait));
            QVERIFY(readWholeFile(path).startsWith("%PDF"));
            // Needed besides the check of the first bytes, which the old content would pass as
            // well.
            QVERIFY(readWholeFile(path) != original);
        } else {
            ImageExporter again;
            again.setBoard(testBoard());
            QSignalSpy done(&again, &ImageExporter::completed);
            again.run(false, url);
            QVERIFY(done.wait(signalWait));
            QCOMPARE(QImage(path).size(), QSize(1600, 900));
        }
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList { QFileInfo(path).fileName() });
    }

    // A shape pinched on the canvas is exported in the box the canvas shows it in.
    void pinchedShapesKeepTheirBox_data()
    {
        QTest::addColumn<bool>("pdf");
        QTest::addColumn<QSize>("size");
        QTest::newRow("png at the board's size") << false << QSize(0, 0);
        QTest::newRow("thumbnail") << false << QSize(320, 240);
        QTest::newRow("pdf page") << true << QSize();
    }

    void pinchedShapesKeepTheirBox()
    {
        QFETCH(bool, pdf);
        QFETCH(QSize, size);
        const double factor = 1.5;
        const QRectF rectangleBefore(200, 200, 400, 200);
        const QRectF pictureBefore(1000, 500, 300, 150);
        // Scaled about the centre, as a pinch scales a shape on the canvas.
        const auto pinched = [factor](const QRectF& box) {
            // For 400 x 200 at (200, 200) the size becomes 600 x 300, and keeping the centre (400,
            // 300) puts the corner at (100, 150). The outline then widens this to 606 x 306 at
            // (97, 147).
            QRectF scaled(QPointF(), box.size() * factor);
            scaled.moveCenter(box.center());
            return scaled;
        };
        // The outline, 4 wide and scaled with the shape, stands half outside the rectangle.
        const QRectF rectangleShown = pinched(rectangleBefore).adjusted(-3, -3, 3, 3);
        const QRectF pictureShown = pinched(pictureBefore);

        std::unique_ptr<RectangleModel> rectangle(
            MixedBoard::twoPoint<RectangleModel>(rectangleBefore.topLeft(), rectangleBefore.bottomRight(), Qt::red, 4, Qt::red));
        auto picture = std::make_unique<ImageModel>(writePicture(m_dir->filePath("photo.png"), QSize(200, 100), Qt::magenta));
        picture->setPosition(pictureBefore.topLeft());
        picture->setSize(pictureBefore.size());
        // Makes sure that the file was read, so that a missing magenta box below points to the
        // drawing and not to the source.
        QVERIFY(picture->isLoaded());
        // What the canvas stores when a pinch ends.
        rectangle->setTransform(rectangle->position(), 0, factor, false);
        // The position is passed back unchanged and only the factor differs, so the export has to
        // grow the box about its centre by itself. Growing it from the top left corner would leave
        // it at (1000, 500) instead of (925, 462.5).
        picture->setTransform(picture->position(), 0, factor, false);
        const BoardSnapshot board = BoardSnapshot::fromModels({ rectangle.get(), picture.get() }, boardArea);

        QImage image;
        if (pdf) {
            PDFExporter exporter;
            QSignalSpy completed(&exporter, &PDFExporter::completed);
            exporter.runBoards(QUrl::fromLocalFile(m_dir->filePath("pinched.pdf")), { board });
            QVERIFY(completed.wait(signalWait));
            image = renderPage(m_dir->filePath("pinched.pdf"), 1);
        } else {
            ImageExporter exporter;
            exporter.setBoard(board);
            exporter.setTargetSize(size);
            QSignalSpy completed(&exporter, &ImageExporter::completed);
            exporter.run(false, QUrl::fromLocalFile(m_dir->filePath("pinched.png")));
            QVERIFY(completed.wait(signalWait));
            image = QImage(m_dir->filePath("pinched.png"));
        }
        QVERIFY(!image.isNull());
        // Two board units and the blend of an edge pixel.
        const double tolerance = 2 * qMin(image.width() / boardArea.width(), image.height() / boardArea.height()) + 1.5;
        // Outline and fill are both red, so the box includes the outline. Magenta differs from red
        // by the full blue channel, so the two shapes do not mix.
        const QRectF rectangleBox = colouredBox(image, Qt::red);
        const QRectF rectangleExpected = mappedBox(rectangleShown, image.size());
        QVERIFY2(sameBox(rectangleBox, rectangleExpected, tolerance),
                 qPrintable(boxText(rectangleBox) + " instead of " + boxText(rectangleExpected)));
        const QRectF pictureBox = colouredBox(image, Qt::magenta);
        const QRectF pictureExpected = mappedBox(pictureShown, image.size());
        QVERIFY2(sameBox(pictureBox, pictureExpected, tolerance),
                 qPrintable(boxText(pictureBox) + " instead of " + boxText(pictureExpected)));
    }

    // On a full disk an export fails with the reason and the file it would replace stays byte
    // for byte, whether the disk fills in the middle of the file or at its last bytes, which
    // reach the disk only as the file is completed. The child process's file-size limit makes
    // its writes fail as a full disk does.
    void fullDiskKeepsExistingFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<double>("room");
        const QStringList thumbnail { "320", "240" };
        const QStringList boardPicture { "1920", "1080" };
        // room: the part of the whole file that fits; 1 is all but its last byte.
        QTest::newRow("pdf of a board, last byte") << "pdf" << QStringList() << 1.0;
        QTest::newRow("pdf of a board, half") << "pdf" << QStringList() << 0.5;
        // Only a marker: this function runs before init has made the row's folder, so the test
        // itself writes the pictures and puts their paths in its place.
        QTest::newRow("pdf of thumbnails, half") << "pdf" << QStringList { "thumbnails" } << 0.5;
        QTest::newRow("thumbnail, last byte") << "png" << thumbnail << 1.0;
        QTest::newRow("thumbnail, no room") << "png" << thumbnail << 0.0;
        QTest::newRow("board picture, a quarter") << "png" << boardPicture << 0.25;
        QTest::newRow("snapshot, last byte") << "snapshot" << boardPicture << 1.0;
        QTest::newRow("snapshot, half") << "snapshot" << boardPicture << 0.5;
    }

    void fullDiskKeepsExistingFiles()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, options);
        QFETCH(double, room);
        if (options == QStringList { "thumbnails" }) {
            QVERIFY(QDir(m_dir->path()).mkpath("pictures"));
            // Noise keeps the pictures, and with them the PDF, large enough that half the size
            // cuts into the image data.
            options = QStringList { writeNoise(m_dir->filePath("pictures/1.png"), QSize(320, 180)),
                                    writeNoise(m_dir->filePath("pictures/2.png"), QSize(320, 180)) };
        }
        QVERIFY(QDir(m_dir->path()).mkpath("written"));
        QVERIFY(QDir(m_dir->path()).mkpath("mine"));

        // The whole file, written where there is room.
        const QString whole = m_dir->filePath("written/board." + kind);
        // Writes without a limit first, to learn the length. The kind doubles as the file's
        // suffix, so the path in the answer is the one passed in.
        QCOMPARE(exportInChild("none", QStringList { kind, whole } + options), "completed " + whole);
        const qint64 size = QFileInfo(whole).size();
        QVERIFY(size > 1);
        // For a file of 10000 bytes, a room of 1 gives 9999, 0.25 gives 2500 and 0 gives 0. The
        // first case relies on both runs producing the same length, since a shorter second file
        // would fit.
        const qint64 limit = room >= 1 ? size - 1 : qint64(size * room);

        const QString path = m_dir->filePath("mine/board." + kind);
        const QByteArray original("the user's own file\n");
        writeFile(path, original);
        const QString answer = exportInChild(QString::number(limit), QStringList { kind, path } + options);
        QVERIFY2(answer.startsWith("failed "), qPrintable(answer));
        // EFBIG is what the system returns for a write beyond the file-size limit. Finding its
        // text shows that the export failed for this reason and passed the system's message on.
        QVERIFY2(answer.contains(QString::fromLocal8Bit(std::strerror(EFBIG))), qPrintable(answer));
        QCOMPARE(readWholeFile(path), original);
        // The whole file went into another folder, so this one may hold nothing but the user's
        // file, partial or hidden ones included.
        QCOMPARE(QDir(m_dir->filePath("mine")).entryList(QDir::Files | QDir::Hidden), QStringList { "board." + kind });
    }

    // A grab of the X root window into a private file named after a braced uuid.
    void desktopCapture()
    {
        QVERIFY(ScreenshotWorker::isSupportedPlatform("xcb"));
        QVERIFY(!ScreenshotWorker::isSupportedPlatform("wayland"));
        QThread thread;
        // Made without a parent, since an object with a parent cannot be moved to another thread.
        auto* worker = new ScreenshotWorker(0, 0, 320, 240);
        worker->setDelay(0);
        // Has to happen before the thread starts, so that process runs in the new thread when
        // started is emitted.
        worker->moveToThread(&thread);
        connect(&thread, &QThread::started, worker, &ScreenshotWorker::process);
        connect(worker, &ScreenshotWorker::finished, worker, &QObject::deleteLater);
        // The thread object belongs to the main thread, so quit is delivered through the main
        // event loop. The wait on the spy turns that loop; the thread's own wait below does not.
        connect(worker, &ScreenshotWorker::finished, &thread, &QThread::quit);
        QSignalSpy finished(worker, &ScreenshotWorker::finished);
        thread.start();
        QVERIFY(finished.wait(signalWait));
        // The thread must have ended before its object goes out of scope, as destroying a running
        // QThread aborts the program.
        QVERIFY(thread.wait(signalWait));
        QCOMPARE(finished.at(0).at(0).toBool(), true);
        const QString path = finished.at(0).at(1).toString();
        QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(ImageCache::temporaryFolder()).absoluteFilePath());
        QVERIFY(QRegularExpression("^\\{[0-9a-f-]{36}\\}\\.png$").match(QFileInfo(path).fileName()).hasMatch());
        // Qt reports the current user's rights beside the owner's, so these are masked out. What
        // remains must be read and write for the owner, with nothing for group or others.
        QCOMPARE(QFileInfo(path).permissions() & ~(QFile::ReadUser | QFile::WriteUser),
                 QFile::ReadOwner | QFile::WriteOwner);
        QCOMPARE(QImage(path).size(), QSize(320, 240));
        // The capture lies outside the test's own folders, so nothing else here would remove it.
        QVERIFY(QFile::remove(path));
    }

private:
    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    static void checkPages(const QString& path, int pages)
    {
        const QString info = run("pdfinfo", { path });
        // The line end in the pattern keeps a count of 2 from matching 20. If pdfinfo failed, its
        // text is null and the check fails here.
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(pages))), qPrintable(info));
        // A1 landscape: 841 x 594 mm.
        const QRegularExpressionMatch size = QRegularExpression("Page size:\\s+([0-9.]+) x ([0-9.]+) pts").match(info);
        QVERIFY2(size.hasMatch(), qPrintable(info));
        // Points are 1/72 inch: 841 / 25.4 * 72 = 2383.94 and 594 / 25.4 * 72 = 1683.78. Width
        // before height also settles that the page is landscape. Without a page range pdfinfo
        // gives the size of the first page.
        QVERIFY(qAbs(size.captured(1).toDouble() - 2383.94) < 1);
        QVERIFY(qAbs(size.captured(2).toDouble() - 1683.78) < 1);
    }

    QImage renderPage(const QString& path, int page)
    {
        const QString prefix = m_render.filePath(QStringLiteral("page%1").arg(page));
        // At 20 dots per inch an A1 page is only about 662 x 468 pixels, enough for sampling
        // colours and quick to scan. With -singlefile the tool adds no page number, so the output
        // is exactly the prefix plus .png. Pages count from 1.
        if (run("pdftoppm", { "-r", "20", "-png", "-singlefile", "-f", QString::number(page), "-l", QString::number(page), path, prefix })
                .isNull())
            return QImage();
        return QImage(prefix + ".png");
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    // Apart from m_dir, so that rendered pages do not show up in the listings of the export
    // folder. A later rendering of the same page number overwrites the file, but the image
    // returned earlier is already in memory.
    QTemporaryDir m_render;
};

TESSARY_TEST_MAIN(TestExport, QGuiApplication)
#include "tst_export.moc"
