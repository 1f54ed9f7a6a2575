#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <optional>

class ShapeModel;

// Other hubs' changes of the board's records that wait, one entry per record and reason:
// - Load: an update or a deletion that came while the board loads, applied in the order they
//   came once it has loaded;
// - Writes: the newest update of a record this hub is still writing, applied once those writes
//   are answered;
// - Hold: the newest update of a shape the local user holds, applied when the hold ends;
// - Download: the geometry an update brings for a picture still on its way, applied when it has
//   loaded.
// The whiteboard's one queue of them: a newer entry of a record takes the place of the one held
// for the same reason, and the board's visit drops it whole as it ends. GUI thread only.
class HeldUpdates
{
public:
    enum class Reason { Load, Writes, Hold, Download };

    struct Geometry
    {
        QPointF position;
        QSizeF size;
        double rotation = 0;
    };

    struct Entry
    {
        Reason reason = Reason::Load;
        // Load and Writes: the item as announced, with its version; a deletion (Load) has none.
        QJsonObject content;
        qint64 version = 0;
        bool deletion = false;
        // Hold: the update (owned by the queue while held) and the shape as it stood when the
        // first update held for it came.
        ShapeModel* model = nullptr;
        QJsonObject shapeThen;
        // Download.
        Geometry geometry;

        // An update announced (Load or Writes), or a deletion held for the load.
        static Entry update(Reason reason, const QJsonObject& content, qint64 version)
        {
            Entry entry;
            entry.reason = reason;
            entry.content = content;
            entry.version = version;
            return entry;
        }
        static Entry loadDeletion()
        {
            Entry entry;
            entry.reason = Reason::Load;
            entry.deletion = true;
            return entry;
        }
    };

    HeldUpdates() = default;
    HeldUpdates(const HeldUpdates&) = delete;
    HeldUpdates& operator=(const HeldUpdates&) = delete;
    ~HeldUpdates();

    // Holds entry for record, in the place of one held for the same reason (whose model goes).
    void hold(const QString& record, const Entry& entry);
    // The entry held for record and reason; null when none.
    const Entry* find(const QString& record, Reason reason) const;
    bool holds(const QString& record, Reason reason) const { return find(record, reason) != nullptr; }
    // The entry taken out; its model is the caller's.
    std::optional<Entry> take(const QString& record, Reason reason);
    // Every entry held for reason, taken out in the order they came.
    QList<QPair<QString, Entry>> takeAll(Reason reason);
    int count(Reason reason) const;
    // What is held for reason goes.
    void drop(Reason reason);
    // Everything goes.
    void dropAll();

private:
    struct Held
    {
        Entry entry;
        quint64 order = 0;
    };
    using Key = QPair<QString, int>;

    static void _release(Entry& entry);

    QHash<Key, Held> m_held;
    quint64 m_next = 0;
};
