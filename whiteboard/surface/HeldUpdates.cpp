/*
 * Queues waiting changes in a hash keyed by record and reason, each stamped with a rising number
 * that gives back the order of arrival, which the hash does not keep. Ownership of a model follows
 * its entry: it is the queue's until take or takeAll hands it out, while replacing or dropping the
 * entry schedules the model's deletion.
 */
#include "whiteboard/surface/HeldUpdates.h"

#include "whiteboard/shapes/ShapeModel.h"

#include <algorithm>

HeldUpdates::~HeldUpdates()
{
    dropAll();
}

void HeldUpdates::_release(Entry& entry)
{
    if (entry.model)
        entry.model->deleteLater();
    entry.model = nullptr;
}

void HeldUpdates::hold(const QString& record, const Entry& entry)
{
    const Key key { record, int(entry.reason) };
    auto found = m_held.find(key);
    if (found != m_held.end()) {
        // Holding the same model again must not release it, or the new entry would point to a
        // model about to be deleted.
        if (found->entry.model != entry.model)
            _release(found->entry);
        m_held.erase(found);
    }
    // A replacement goes to the back: with A held as 1, B as 2 and A again as 3, takeAll gives B,
    // then A.
    m_held.insert(key, { entry, ++m_next });
}

const HeldUpdates::Entry* HeldUpdates::find(const QString& record, Reason reason) const
{
    const auto found = m_held.constFind({ record, int(reason) });
    // The pointer goes into the hash, so use it before the queue changes.
    return found == m_held.cend() ? nullptr : &found->entry;
}

std::optional<HeldUpdates::Entry> HeldUpdates::take(const QString& record, Reason reason)
{
    const auto found = m_held.find({ record, int(reason) });
    if (found == m_held.end())
        return std::nullopt;
    const Entry entry = found->entry;
    m_held.erase(found);
    return entry;
}

QList<QPair<QString, HeldUpdates::Entry>> HeldUpdates::takeAll(Reason reason)
{
    QList<QPair<quint64, QPair<QString, Entry>>> taken;
    for (auto it = m_held.begin(); it != m_held.end();) {
        if (it.key().second != int(reason)) {
            ++it;
            continue;
        }
        taken.append({ it->order, { it.key().first, it->entry } });
        it = m_held.erase(it);
    }
    std::sort(taken.begin(), taken.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<QPair<QString, Entry>> entries;
    entries.reserve(taken.size());
    for (const auto& one : qAsConst(taken))
        entries.append(one.second);
    return entries;
}

int HeldUpdates::count(Reason reason) const
{
    return int(std::count_if(m_held.cbegin(), m_held.cend(), [reason](const Held& held) { return held.entry.reason == reason; }));
}

void HeldUpdates::drop(Reason reason)
{
    for (auto it = m_held.begin(); it != m_held.end();) {
        if (it.key().second == int(reason)) {
            _release(it->entry);
            it = m_held.erase(it);
        } else {
            ++it;
        }
    }
}

void HeldUpdates::dropAll()
{
    for (Held& held : m_held)
        _release(held.entry);
    m_held.clear();
}
