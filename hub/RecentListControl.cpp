/*
 * Keeps recently contacted hubs in step in three places: the settings file, a table keyed by the
 * numeric value of the hub id, and the sorted list handed to QML. The constructor loads the file
 * into the table and publishes it. Adding or deleting an entry changes the table and the file
 * first, writes the file out, then rebuilds the list from the table. Entries taken out of a
 * published list go through deleteLater(), so they still exist while the new list is handed over.
 */
#include "hub/RecentListControl.h"

#include "app/Logging.h"
#include "app/PrivateSettingsFile.h"
#include "hub/RecentDataObject.h"

#include <QDateTime>
#include <QDir>
#include <QQmlContext>
#include <QQmlEngine>

#include <algorithm>
#include <limits>

const QString RecentListControl::fileName = QStringLiteral("RecentHistory.dat");

namespace {

const QString hubIdKey = QStringLiteral("HubId");
const QString hubNameKey = QStringLiteral("HubName");
const QString timestampKey = QStringLiteral("Timestamp");
const QString groupPrefix = QStringLiteral("hub-");

} // namespace

RecentListControl::RecentListControl(QQmlContext* context, const QString& dataFolder, QObject* parent)
    : QObject(parent)
    , m_file(std::make_unique<PrivateSettingsFile>(dataFolder + QLatin1Char('/') + fileName))
    , m_context(context)
    , m_clock([] { return QDateTime::currentSecsSinceEpoch(); })
{
    switch (m_file->state()) {
    case PrivateSettingsFile::State::Ready:
        break;
    case PrivateSettingsFile::State::SymbolicLink:
    case PrivateSettingsFile::State::Unusable:
        LOG_WARN << m_file->path() << "is not a regular file of ours; recent hubs are kept for this run only";
        break;
    case PrivateSettingsFile::State::FormatError:
        LOG_WARN << m_file->path() << "has lines that cannot be read; a copy is kept as" << m_file->copyPath();
        break;
    case PrivateSettingsFile::State::Unreadable:
        LOG_WARN << m_file->path() << "cannot be read; recent hubs are not stored";
        break;
    }
    _load();
    _publish();
    LOG_INFO << "Recent hubs:" << m_list.size() << "from" << m_file->path();
}

RecentListControl::~RecentListControl() = default;

QString RecentListControl::filePath() const
{
    return m_file->path();
}

QString RecentListControl::idValue(const QString& hubId)
{
    if (hubId.isEmpty())
        return QString();
    // Compared with '0' to '9' because QChar::isDigit() would also accept the digits of other
    // scripts. The id stays text throughout, so a long one cannot overflow.
    for (const QChar c : hubId)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return QString();
    // The bound of size - 1 spares the last digit: for "000" the loop stops at first = 2 and
    // leaves "0", not the empty string that callers take as a refusal.
    int first = 0;
    while (first < hubId.size() - 1 && hubId.at(first) == QLatin1Char('0'))
        ++first;
    return hubId.mid(first);
}

void RecentListControl::_load()
{
    QSettings& settings = m_file->settings();
    const QStringList groups = settings.childGroups();
    for (const QString& group : groups) {
        settings.beginGroup(group);
        const QString hubName = settings.value(hubNameKey).toString();
        const QString hubId = settings.value(hubIdKey).toString();
        const bool hasTimestamp = settings.contains(timestampKey);
        // Without a time key the group's name is the time: a group "1600000000" gives 1600000000,
        // while "hub-123" would fail toUInt() below and be refused.
        const QString timeText = hasTimestamp ? settings.value(timestampKey).toString() : group;
        settings.endGroup();
        if (hubName.isEmpty() || hubId.isEmpty())
            continue;
        const QString value = idValue(hubId);
        bool timeOk = false;
        const uint timestamp = timeText.toUInt(&timeOk);
        if (value.isEmpty() || !timeOk) {
            LOG_WARN << "Recent hub entry" << group << "refused: its hub id" << hubId << "or its time" << timeText
                     << "is not a decimal number";
            continue;
        }
        RecentDataObject* known = m_table.value(value);
        // Two groups can hold one hub, say "00123" at time 100 and "123" at time 200: the later
        // time wins, and on equal times the group read first stays.
        if (known && known->timestamp() >= timestamp)
            continue;
        // Deleted at once, unlike in addEntry(): nothing has been published yet, so QML cannot
        // hold it.
        delete known;
        auto* entry = new RecentDataObject(timestamp, hubName, hubId, this);
        // Keeps the QML engine from garbage-collecting the entry; the control frees it as its
        // parent.
        QQmlEngine::setObjectOwnership(entry, QQmlEngine::CppOwnership);
        m_table.insert(value, entry);
    }
}

void RecentListControl::addEntry(const QString& hubId, const QString& hubName)
{
    if (hubName.isEmpty() || hubId.isEmpty())
        return;
    const QString value = idValue(hubId);
    if (value.isEmpty()) {
        LOG_WARN << "Recent hub refused: its id" << hubId << "is not a string of decimal digits";
        return;
    }
    const qint64 now = m_clock();
    // The entry holds a uint, so a time before 1970 or above its maximum would wrap in the cast
    // further down.
    if (now < 0 || now > qint64(std::numeric_limits<uint>::max())) {
        LOG_WARN << "Recent hub" << hubId << "not recorded: the clock reads" << now;
        return;
    }
    RecentDataObject* known = m_table.value(value);
    // This also covers a clock that was set back: with 200 stored and a reading of 150, the entry
    // stays as it is, name included.
    if (known && qint64(known->timestamp()) >= now)
        return;
    if (known) {
        m_table.remove(value);
        // QML may still hold it until it has taken up the new list.
        known->deleteLater();
    }
    // Also the groups the reading refused (a time that is no number), so that one group is left.
    _removeGroupsOf(value);
    QSettings& settings = m_file->settings();
    // The group is named by the id's value while the id itself is stored as passed: "00123" goes
    // into "hub-123" with its zeros.
    settings.beginGroup(groupPrefix + value);
    settings.setValue(hubIdKey, hubId);
    settings.setValue(hubNameKey, hubName);
    settings.setValue(timestampKey, QString::number(now));
    settings.endGroup();
    _sync();
    auto* entry = new RecentDataObject(uint(now), hubName, hubId, this);
    QQmlEngine::setObjectOwnership(entry, QQmlEngine::CppOwnership);
    m_table.insert(value, entry);
    _publish();
}

void RecentListControl::deleteEntry(uint pos)
{
    if (pos >= uint(m_list.size()))
        return;
    // The position counts in the published list, which is sorted by time; the table has another
    // order, so its key is worked out from the entry's id.
    auto* entry = static_cast<RecentDataObject*>(m_list.at(int(pos)));
    const QString value = idValue(entry->hubId());
    m_table.remove(value);
    _removeGroupsOf(value);
    _sync();
    entry->deleteLater();
    _publish();
}

void RecentListControl::_removeGroupsOf(const QString& value)
{
    QSettings& settings = m_file->settings();
    // The names are copied before the loop, so removing a group does not disturb it. Comparing
    // stored ids, not group names, also finds groups named by a time.
    const QStringList groups = settings.childGroups();
    for (const QString& group : groups) {
        settings.beginGroup(group);
        const QString hubId = settings.value(hubIdKey).toString();
        settings.endGroup();
        if (!hubId.isEmpty() && idValue(hubId) == value)
            settings.remove(group);
    }
}

void RecentListControl::_sync()
{
    // A failed write is only logged: the table and the published list keep the change for this
    // run.
    if (!m_file->sync())
        LOG_WARN << "Recent hubs could not be written to" << m_file->path();
}

void RecentListControl::_publish()
{
    // values() comes in key order, which the stable sort keeps for equal times. Keys compare as
    // text, so "10" comes before "9".
    QList<RecentDataObject*> entries = m_table.values();
    // Newest first; a tie goes by id, so that the order does not change from run to run.
    std::stable_sort(entries.begin(), entries.end(), [](const RecentDataObject* a, const RecentDataObject* b) {
        return a->timestamp() > b->timestamp();
    });
    m_list.clear();
    for (RecentDataObject* entry : qAsConst(entries))
        m_list.append(entry);
    // The context gets a copy of the list inside a QVariant, so it has to be set again after each
    // change.
    if (m_context)
        m_context->setContextProperty(QStringLiteral("RECENTS_LIST_MODEL"), QVariant::fromValue(m_list));
    emit modelUpdated();
}
