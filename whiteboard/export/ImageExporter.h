#pragma once

#include "whiteboard/export/BoardSnapshot.h"

#include <QObject>
#include <QSize>
#include <QUrl>

#include <memory>

struct ExportRun;

// Writes a board as a PNG file of a given pixel size (thumbnails, the board picture sent as PDF,
// the previews of the navigation panel). The board is drawn from its shapes and the file saved
// on a thread of Qt's global pool, beside the target first and then renamed, so that a failed
// or cancelled export leaves an existing file as it was. Each run ends in exactly one of
// completed, failed or canceled, on the exporter's thread; a write that fails is a failure and
// a run longer than the time-out fails. state(): 0 idle, 1 running, 2 finished, 3 failed,
// 4 canceled.
class ImageExporter : public QObject
{
    Q_OBJECT

public:
    static constexpr int defaultTimeoutMs = 60000;

    explicit ImageExporter(QObject* parent = nullptr);
    // Cancels a running export and waits for its thread.
    ~ImageExporter() override;

    // The board drawn by the next run.
    void setBoard(const BoardSnapshot& board) { m_board = board; }
    // The pixel size of the next picture; a null or invalid size means the board area's own size.
    void setTargetSize(const QSize& size) { m_targetSize = size; }
    void setTimeout(int milliseconds) { m_timeoutMs = milliseconds; }

    // Into the local file of url, ".png" added unless it ends in ".png" or ".PNG". allBoards true
    // does nothing.
    Q_INVOKABLE void run(bool allBoards, const QUrl& url);
    Q_INVOKABLE void cancel();

    int state() const;
    QString errorString() const { return m_error; }

signals:
    void completed(QString filePath);
    void failed();
    void canceled();

private:
    void _finish(const std::shared_ptr<ExportRun>& run, const QString& path, const QString& error);

    BoardSnapshot m_board;
    QSize m_targetSize { -1, -1 };
    std::shared_ptr<ExportRun> m_run;
    int m_lastState = 0;
    int m_timeoutMs = defaultTimeoutMs;
    QString m_error;
};
