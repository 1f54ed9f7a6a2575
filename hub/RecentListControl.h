#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class PrivateSettingsFile;
class QQmlContext;
class RecentDataObject;

// The hubs this hub recently talked to (calls, joins, granted access, accepted invitations), for
// the start-call, invite and join screens: RECENTS_LIST_MODEL, a list of RecentDataObject entries,
// newest first.
//
// They are kept in "RecentHistory.dat" in the data folder, an INI file written like the settings
// file (owner-only, never through a symbolic link), one group per hub, "hub-<id>", with the keys
// "HubId", "HubName" and "Timestamp" (seconds since 1970, UTC). Files of earlier versions, whose
// groups are named by the time and hold no "Timestamp", are read as well. A hub id is a string of
// decimal digits; ids with the same value ("00123", "123") are one hub. Other ids are refused with
// a log line.
class RecentListControl : public QObject
{
    Q_OBJECT

public:
    static const QString fileName;
    // Seconds since 1970, UTC.
    using Clock = std::function<qint64()>;

    // Reads "<dataFolder>/RecentHistory.dat" and publishes the list on the context (none: not
    // published, as in tests).
    RecentListControl(QQmlContext* context, const QString& dataFolder, QObject* parent = nullptr);
    ~RecentListControl() override;

    // Records a contact now: the hub moves to the top. Nothing happens for an empty id or name,
    // for an id that is not digits (with a log line), or when the hub was added this second.
    Q_INVOKABLE void addEntry(const QString& hubId, const QString& hubName);
    // Forgets the entry at that position of the list.
    Q_INVOKABLE void deleteEntry(uint pos);

    // The published entries, newest first.
    QList<QObject*> entries() const { return m_list; }
    QString filePath() const;
    void setClock(Clock clock) { m_clock = std::move(clock); }

    // The id's value as canonical digits ("00123" -> "123", "000" -> "0"); "" when the id is not
    // a non-empty string of decimal digits.
    static QString idValue(const QString& hubId);

signals:
    void modelUpdated();

private:
    void _load();
    // Removes every group of the file that holds the hub (by its id's value).
    void _removeGroupsOf(const QString& value);
    void _sync();
    // The list from the table, newest first, then published.
    void _publish();

    std::unique_ptr<PrivateSettingsFile> m_file;
    // An id's value to its entry; the entries are children of the control.
    QMap<QString, RecentDataObject*> m_table;
    QList<QObject*> m_list;
    QQmlContext* m_context = nullptr;
    Clock m_clock;
};
