#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class QImage;
class QSaveFile;

// What an exporter and the pool thread doing its work share: the state, which cancel and the
// time-out change and the work reads at each step, and the end of the work, which the exporter
// waits for before it goes away.
struct ExportRun
{
    enum State { Idle = 0, Running = 1, Finished = 2, Failed = 3, Canceled = 4 };

    std::atomic<int> state { Running };

    // Running becomes to; false when the run had left Running already.
    bool leaveRunning(int to)
    {
        int expected = Running;
        return state.compare_exchange_strong(expected, to);
    }

    void markDone()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_done = true;
        m_condition.notify_all();
    }

    void waitDone()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_condition.wait(lock, [this] { return m_done; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_condition;
    bool m_done = false;
};

// The file an export writes: the local file of url with suffix added unless it ends with it in
// lower or upper case; empty for an address that names no local file.
QString exportTargetPath(const QUrl& url, const QString& lowerSuffix);

// Writes the file at path through write, which gives an error text or an empty one. The file is
// replaced only when write succeeded, every byte written to the file reached the disk (each
// write, the last flush and a sync are checked) and the run, still Running, becomes Finished;
// anything else leaves the old file as it was. Gives the error, if any: a failed write's is the
// system's reason, such as a full disk.
QString saveExportFile(ExportRun& run, const QString& path, const std::function<QString(QSaveFile& file)>& write);

// Writes image as a PNG file at path with the checks of saveExportFile, for a write that is not
// part of a cancellable export (the board's snapshot). Gives the error, if any.
QString savePngFile(const QString& path, const QImage& image);

// Fails the run when it is still Running after timeoutMs; the timer goes with the exporter's
// completed, failed or canceled.
template<typename Exporter>
void startExportTimeout(Exporter* exporter, const std::shared_ptr<ExportRun>& run, int timeoutMs)
{
    auto* timeout = new QTimer(exporter);
    timeout->setSingleShot(true);
    QObject::connect(timeout, &QTimer::timeout, exporter, [run] { run->leaveRunning(ExportRun::Failed); });
    QObject::connect(exporter, &Exporter::completed, timeout, &QObject::deleteLater);
    QObject::connect(exporter, &Exporter::failed, timeout, &QObject::deleteLater);
    QObject::connect(exporter, &Exporter::canceled, timeout, &QObject::deleteLater);
    timeout->start(timeoutMs);
}
