/*
 * Finds the signals of one object through its meta-object and keeps their emissions in one list,
 * in order. Two listeners hang on a signal: a QSignalSpy, which gathers the arguments, and
 * record(), which moves them from the spy into the list. waitFor() runs a nested event loop that
 * record() ends once the awaited count is reached.
 */
#include "tests/common/EmissionLog.h"

#include <QEventLoop>
#include <QMetaMethod>
#include <QTimer>

EmissionLog::EmissionLog(QObject* source)
{
    const QMetaMethod slot = staticMetaObject.method(staticMetaObject.indexOfSlot("record()"));
    const QMetaObject* type = source->metaObject();
    // Starts past QObject's own methods, so destroyed and objectNameChanged are not recorded,
    // while signals of classes between QObject and the source's type are.
    for (int i = QObject::staticMetaObject.methodCount(); i < type->methodCount(); ++i) {
        const QMetaMethod method = type->method(i);
        if (method.methodType() != QMetaMethod::Signal)
            continue;
        // The spy first: it holds the arguments by the time record() runs.
        m_spies[i] = std::make_unique<QSignalSpy>(source, ("2" + method.methodSignature()).constData());
        connect(source, method, this, slot);
    }
}

void EmissionLog::record()
{
    // The index is that of the source's meta-object, the same number the constructor used as the
    // key in m_spies.
    const int index = senderSignalIndex();
    const auto spy = m_spies.find(index);
    Emission emission { sender()->metaObject()->method(index).name(), {} };
    if (spy != m_spies.end() && !spy->second->isEmpty())
        emission.arguments = spy->second->takeLast();
    m_emissions.append(emission);
    if (m_loop && count(m_awaited) >= m_awaitedCount)
        m_loop->quit();
}

QList<QByteArray> EmissionLog::names() const
{
    QList<QByteArray> result;
    for (const Emission& emission : m_emissions)
        result.append(emission.name);
    return result;
}

int EmissionLog::count(const QByteArray& name) const
{
    int result = 0;
    for (const Emission& emission : m_emissions)
        result += emission.name == name ? 1 : 0;
    return result;
}

QVariantList EmissionLog::first(const QByteArray& name) const
{
    for (const Emission& emission : m_emissions)
        if (emission.name == name)
            return emission.arguments;
    return {};
}

bool EmissionLog::waitFor(const QByteArray& name, int wanted, int timeoutMs)
{
    if (count(name) >= wanted)
        return true;
    QEventLoop loop;
    // The loop is the timer's context: when the wait ends early, the pending timer goes with it.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    m_awaited = name;
    m_awaitedCount = wanted;
    m_loop = &loop;
    loop.exec();
    // Outside a wait this must be null, or record() would quit a loop that is gone.
    m_loop = nullptr;
    return count(name) >= wanted;
}
