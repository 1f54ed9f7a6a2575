#pragma once

#include <QObject>
#include <QtGlobal>

#include <atomic>

// Qt's own hook table (what object inspectors use): QtCore calls these entries, when set, for
// every QObject made and destroyed.
extern quintptr Q_DECL_IMPORT qtHookData[];

// Counts the QObjects alive in the process while it is installed, to show that reading a model
// makes no object that nobody owns.
class LiveObjects
{
public:
    LiveObjects()
    {
        m_previousAdd = qtHookData[AddQObject];
        m_previousRemove = qtHookData[RemoveQObject];
        qtHookData[AddQObject] = reinterpret_cast<quintptr>(&added);
        qtHookData[RemoveQObject] = reinterpret_cast<quintptr>(&removed);
    }
    ~LiveObjects()
    {
        qtHookData[AddQObject] = m_previousAdd;
        qtHookData[RemoveQObject] = m_previousRemove;
    }
    LiveObjects(const LiveObjects&) = delete;
    LiveObjects& operator=(const LiveObjects&) = delete;

    // Made minus destroyed since the first counter was installed.
    static long count() { return s_count.load(); }

private:
    // The positions of the two entries in Qt 5's table.
    enum { AddQObject = 3, RemoveQObject = 4 };

    static void added(QObject*) { ++s_count; }
    static void removed(QObject*) { --s_count; }

    static inline std::atomic<long> s_count { 0 };
    quintptr m_previousAdd = 0;
    quintptr m_previousRemove = 0;
};
