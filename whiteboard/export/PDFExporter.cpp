#include "whiteboard/export/PDFExporter.h"

#include "app/Logging.h"
#include "whiteboard/export/ExportRun.h"
#include "whiteboard/shapes/ImageModel.h"

#include <QImageReader>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>

namespace {

QImage readPage(const QString& path)
{
    // A file that names more pixels than a board picture may have stays blank.
    if (!ImageModel::acceptablePictureSize(path).isValid())
        return QImage();
    return QImageReader(path).read();
}

// The pages of one export into device; the error, or empty.
QString writePages(QPdfWriter& writer, ExportRun& run, const QStringList& source, const QVector<BoardSnapshot>& boards)
{
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A1), QPageLayout::Landscape, QMarginsF()));
    writer.setCreator(QStringLiteral("Tessary Workspace"));
    QPainter painter;
    if (!painter.begin(&writer))
        return QStringLiteral("the PDF cannot be started");
    const int pageWidth = writer.width();
    const int pageHeight = writer.height();
    const int pages = source.isEmpty() ? boards.size() : source.size();
    for (int page = 0; page < pages && run.state == ExportRun::Running; ++page) {
        if (page > 0 && !writer.newPage())
            return QStringLiteral("no further page");
        if (!source.isEmpty()) {
            const QImage image = readPage(source.at(page));
            if (page == 0) {
                // The first picture sets the scale of every page.
                const QSizeF base = image.isNull() ? QSizeF(1280, 720) : QSizeF(image.size());
                const double s = std::min(pageWidth / base.width(), pageHeight / base.height());
                painter.translate(pageWidth / 2, pageHeight / 2);
                painter.scale(s, s);
                painter.translate(-0.5 * base.width(), -0.5 * base.height());
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
            }
            if (!image.isNull())
                painter.drawImage(QPointF(0, 0), image);
        } else {
            boards.at(page).paint(painter, QRectF(0, 0, pageWidth, pageHeight));
        }
    }
    if (!painter.end())
        return QStringLiteral("the PDF cannot be completed");
    return QString();
}

} // namespace

PDFExporter::PDFExporter(QObject* parent)
    : QObject(parent)
{
}

PDFExporter::~PDFExporter()
{
    if (m_run) {
        m_run->leaveRunning(ExportRun::Canceled);
        m_run->waitDone();
    }
}

int PDFExporter::state() const
{
    return m_run ? m_run->state.load() : m_lastState;
}

void PDFExporter::run(bool allBoards, const QUrl& url, const QStringList& source)
{
    if (allBoards)
        return;
    _start(url, source, {});
}

void PDFExporter::runBoards(const QUrl& url, const QVector<BoardSnapshot>& boards)
{
    _start(url, {}, boards);
}

void PDFExporter::cancel()
{
    if (m_run)
        m_run->leaveRunning(ExportRun::Canceled);
}

void PDFExporter::_start(const QUrl& url, const QStringList& source, const QVector<BoardSnapshot>& boards)
{
    if (m_run)
        return;
    auto run = std::make_shared<ExportRun>();
    m_run = run;
    m_error.clear();
    const QString path = exportTargetPath(url, QStringLiteral(".pdf"));
    if (path.isEmpty() || (source.isEmpty() && boards.isEmpty())) {
        run->leaveRunning(ExportRun::Failed);
        run->markDone();
        const QString why = path.isEmpty() ? QStringLiteral("no local file named") : QStringLiteral("nothing to export");
        QMetaObject::invokeMethod(this, [this, run, path, why] { _finish(run, path, why); }, Qt::QueuedConnection);
        return;
    }

    // The time-out lives on this thread; the drawing sees it at its next page.
    startExportTimeout(this, run, m_timeoutMs);

    QThreadPool::globalInstance()->start([this, run, path, source, boards] {
        // Only a complete run replaces the file; anything else leaves the old one.
        // The PDF writer ignores failed writes; the file checks them.
        QString error = saveExportFile(*run, path, [&](QSaveFile& file) {
            QPdfWriter writer(&file);
            return writePages(writer, *run, source, boards);
        });
        if (!error.isEmpty())
            run->leaveRunning(ExportRun::Failed);
        // The exporter waits for markDone before it goes, so it is still there to post to.
        QMetaObject::invokeMethod(this, [this, run, path, error] { _finish(run, path, error); }, Qt::QueuedConnection);
        run->markDone();
    });
}

void PDFExporter::_finish(const std::shared_ptr<ExportRun>& run, const QString& path, const QString& error)
{
    if (run != m_run)
        return;
    run->waitDone();
    m_run.reset();
    m_lastState = ExportRun::Idle;
    switch (run->state.load()) {
    case ExportRun::Finished:
        emit completed(path);
        break;
    case ExportRun::Canceled:
        LOG_INFO << "PDF export to" << path << "canceled";
        emit canceled();
        break;
    default:
        m_error = error.isEmpty() ? QStringLiteral("it took longer than %1 ms").arg(m_timeoutMs) : error;
        LOG_WARN << "PDF export to" << path << "failed:" << m_error;
        emit failed();
        break;
    }
}
