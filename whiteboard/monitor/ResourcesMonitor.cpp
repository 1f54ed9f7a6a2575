#include "whiteboard/monitor/ResourcesMonitor.h"

#include "whiteboard/monitor/ProcessStatistics.h"

#include <QTimer>

namespace {

constexpr quint64 minimumWorkingSet = 204800;
constexpr int sampleInterval = 1000;

} // namespace

ResourcesMonitor::ResourcesMonitor(QObject* parent)
    : ResourcesMonitor(std::make_unique<ProcessStatistics>(), parent)
{
}

ResourcesMonitor::ResourcesMonitor(std::unique_ptr<ProcessStatistics> statistics, QObject* parent)
    : QObject(parent)
    , m_statistics(std::move(statistics))
    , m_timer(std::make_unique<QTimer>())
{
    m_processors = std::max(1, m_statistics->processorCount());
    m_statistics->times(&m_wall, &m_kernel, &m_user);
    m_statistics->setWorkingSetLimits(minimumWorkingSet, memoryWarningBytes);
    connect(m_timer.get(), &QTimer::timeout, this, &ResourcesMonitor::sample);
}

ResourcesMonitor::~ResourcesMonitor()
{
    stop();
}

void ResourcesMonitor::start()
{
    if (m_timer->isActive())
        return;
    m_timer->setInterval(sampleInterval);
    m_timer->setSingleShot(false);
    m_timer->start();
}

void ResourcesMonitor::stop()
{
    if (m_timer->isActive())
        m_timer->stop();
}

bool ResourcesMonitor::isRunning() const
{
    return m_timer->isActive();
}

void ResourcesMonitor::sample()
{
    quint64 wall = 0;
    quint64 kernel = 0;
    quint64 user = 0;
    double percent = 0;
    if (m_statistics->times(&wall, &kernel, &user)) {
        // Differences as unsigned counts; a clock that did not move gives no share.
        const double elapsed = double(wall - m_wall);
        if (wall > m_wall)
            percent = (double(kernel - m_kernel) + double(user - m_user)) / elapsed / m_processors * 100;
        m_wall = wall;
        m_kernel = kernel;
        m_user = user;
    }
    emit cpuProcessUsage(percent);
    const quint64 workingSet = m_statistics->workingSetBytes();
    const bool warning = workingSet >= memoryWarningBytes;
    if (warning != m_memoryWarning) {
        m_memoryWarning = warning;
        emit memoryWarning(warning);
    }
    emit memoryProcessUsage(int(workingSet / 1048576));
}
