#pragma once

#include "whiteboard/export/BoardSnapshot.h"

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QVector>

#include <memory>

struct ExportRun;

// Writes a PDF of ISO A1 landscape pages on a thread of Qt's global pool: one page per picture
// file (the boards' thumbnails, scaled by the first one's factor and centred), or one page per
// board drawn from its shapes. The file is written beside the target and takes its name only
// once complete, so a failed or cancelled export leaves an existing file as it was. Each run ends
// in exactly one of completed, failed or canceled, on the exporter's thread; a run that takes
// longer than the time-out fails. state(): 0 idle, 1 running, 2 finished, 3 failed, 4 canceled.
class PDFExporter : public QObject
{
    Q_OBJECT

public:
    static constexpr int defaultTimeoutMs = 120000;

    explicit PDFExporter(QObject* parent = nullptr);
    // Cancels a running export and waits for its thread to stop drawing.
    ~PDFExporter() override;

    // The pictures in source, one a page, into the local file of url (".pdf" added unless it ends
    // in ".pdf" or ".PDF"). allBoards true does nothing.
    Q_INVOKABLE void run(bool allBoards, const QUrl& url, const QStringList& source);
    // The boards, one a page.
    void runBoards(const QUrl& url, const QVector<BoardSnapshot>& boards);
    // A running export becomes canceled; otherwise nothing happens.
    Q_INVOKABLE void cancel();

    int state() const;
    // Why the last run failed.
    QString errorString() const { return m_error; }
    void setTimeout(int milliseconds) { m_timeoutMs = milliseconds; }

signals:
    void completed(QString filePath);
    void failed();
    void canceled();

private:
    void _start(const QUrl& url, const QStringList& source, const QVector<BoardSnapshot>& boards);
    void _finish(const std::shared_ptr<ExportRun>& run, const QString& path, const QString& error);

    std::shared_ptr<ExportRun> m_run;
    int m_lastState = 0;
    int m_timeoutMs = defaultTimeoutMs;
    QString m_error;
};
