#pragma once

#include <QObject>

#include <memory>

class ProcessStatistics;
class QTimer;

// Samples the process's CPU share and working set once a second, for the canvas's measurement
// panel. Each monitor measures against its own previous sample. GUI thread.
class ResourcesMonitor : public QObject
{
    Q_OBJECT

public:
    static constexpr quint64 memoryWarningBytes = 1048576000;  // 1000 MiB

    explicit ResourcesMonitor(QObject* parent = nullptr);
    // With another source of figures (a test's); the monitor owns it.
    ResourcesMonitor(std::unique_ptr<ProcessStatistics> statistics, QObject* parent = nullptr);
    ~ResourcesMonitor() override;

    // Every 1000 ms from now on, unless already running.
    void start();
    void stop();
    bool isRunning() const;

    // One sampling step; the timer runs it.
    void sample();

signals:
    // Declared for the canvas's relay; the monitor measures no system-wide load.
    void cpuUsage(double percent);
    // Since the previous sample, in percent of all processors.
    void cpuProcessUsage(double percent);
    // The working set in MiB, truncated.
    void memoryProcessUsage(int usage);
    // The working set reached or left memoryWarningBytes; only on a change.
    void memoryWarning(bool warning);

private:
    std::unique_ptr<ProcessStatistics> m_statistics;
    std::unique_ptr<QTimer> m_timer;
    bool m_memoryWarning = false;
    int m_processors = 1;
    quint64 m_wall = 0;
    quint64 m_kernel = 0;
    quint64 m_user = 0;
};
