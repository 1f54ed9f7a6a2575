#include "whiteboard/export/ImageExporter.h"

#include "app/Logging.h"
#include "whiteboard/export/ExportRun.h"

#include <QImageWriter>
#include <QSaveFile>
#include <QThreadPool>
#include <QTimer>

#include <cmath>

namespace {

// Larger pictures are refused: 16384 a side, as for the pictures on a board.
constexpr int maxSide = 16384;

} // namespace

ImageExporter::ImageExporter(QObject* parent)
    : QObject(parent)
{
}

ImageExporter::~ImageExporter()
{
    if (m_run) {
        m_run->leaveRunning(ExportRun::Canceled);
        m_run->waitDone();
    }
}

int ImageExporter::state() const
{
    return m_run ? m_run->state.load() : m_lastState;
}

void ImageExporter::cancel()
{
    if (m_run)
        m_run->leaveRunning(ExportRun::Canceled);
}

void ImageExporter::run(bool allBoards, const QUrl& url)
{
    if (allBoards || m_run)
        return;
    auto run = std::make_shared<ExportRun>();
    m_run = run;
    m_error.clear();
    const QString path = exportTargetPath(url, QStringLiteral(".png"));
    QSize size = m_targetSize;
    if (!size.isValid() || size.isNull())
        size = QSize(int(std::ceil(m_board.area().width())), int(std::ceil(m_board.area().height())));
    QString refused;
    if (path.isEmpty())
        refused = QStringLiteral("no local file named");
    else if (size.isEmpty() || size.width() > maxSide || size.height() > maxSide)
        refused = QStringLiteral("%1 x %2 pixels cannot be made").arg(size.width()).arg(size.height());
    if (!refused.isEmpty()) {
        run->leaveRunning(ExportRun::Failed);
        run->markDone();
        QMetaObject::invokeMethod(this, [this, run, path, refused] { _finish(run, path, refused); }, Qt::QueuedConnection);
        return;
    }

    startExportTimeout(this, run, m_timeoutMs);

    QThreadPool::globalInstance()->start([this, run, path, size, board = m_board] {
        QString error;
        const QImage image = board.render(size);
        if (image.isNull())
            error = QStringLiteral("no memory for %1 x %2 pixels").arg(size.width()).arg(size.height());
        // The picture replaces the file only when the run was still wanted.
        if (error.isEmpty() && run->state == ExportRun::Running) {
            error = saveExportFile(*run, path, [&image](QSaveFile& file) {
                QImageWriter writer(&file, "png");
                return writer.write(image) ? QString() : writer.errorString();
            });
        }
        if (!error.isEmpty())
            run->leaveRunning(ExportRun::Failed);
        QMetaObject::invokeMethod(this, [this, run, path, error] { _finish(run, path, error); }, Qt::QueuedConnection);
        run->markDone();
    });
}

void ImageExporter::_finish(const std::shared_ptr<ExportRun>& run, const QString& path, const QString& error)
{
    if (run != m_run)
        return;
    run->waitDone();
    m_run.reset();
    m_lastState = run->state.load();
    switch (m_lastState) {
    case ExportRun::Finished:
        emit completed(path);
        break;
    case ExportRun::Canceled:
        m_lastState = ExportRun::Idle;
        emit canceled();
        break;
    default:
        m_error = error.isEmpty() ? QStringLiteral("it took longer than %1 ms").arg(m_timeoutMs) : error;
        LOG_WARN << "Image export to" << path << "failed:" << m_error;
        emit failed();
        break;
    }
}
