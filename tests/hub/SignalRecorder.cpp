/*
 * Connects the signals an object's class declares to slot numbers with no slot behind them, and
 * catches the calls in qt_metacall. The constructor's table of signals turns such a number back
 * into a name and argument types; each call becomes an emission in a list that the queries scan.
 */
#include "tests/hub/SignalRecorder.h"

#include "tests/common/PeerProcess.h"

#include <time.h>

SignalRecorder::SignalRecorder(QObject* source)
{
    const QMetaObject* meta = source->metaObject();
    const int slotBase = QObject::staticMetaObject.methodCount();
    // Starting at methodOffset() leaves out the signals inherited from base classes.
    for (int index = meta->methodOffset(); index < meta->methodCount(); ++index) {
        const QMetaMethod method = meta->method(index);
        if (method.methodType() != QMetaMethod::Signal)
            continue;
        // Each signal goes to a slot number of its own beyond QObject's, which qt_metacall reads.
        QMetaObject::connect(source, index, this, slotBase + m_signals.size(), Qt::DirectConnection);
        // Appended after connecting, so the size used above is this signal's own index.
        m_signals.append(method);
    }
}

qint64 SignalRecorder::monotonicNs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

int SignalRecorder::qt_metacall(QMetaObject::Call call, int id, void** arguments)
{
    // QObject takes its own methods and returns the rest counted from zero: slotBase + 2 comes
    // back as 2, the third signal.
    id = QObject::qt_metacall(call, id, arguments);
    if (id < 0 || call != QMetaObject::InvokeMetaMethod)
        return id;
    if (id < m_signals.size()) {
        const QMetaMethod& method = m_signals.at(id);
        Emission emission { method.name(), {}, monotonicNs() };
        // arguments[0] is the place of the return value, so parameter i is at i + 1.
        for (int i = 0; i < method.parameterCount(); ++i)
            emission.arguments.append(QVariant(method.parameterType(i), arguments[i + 1]));
        m_emissions.append(emission);
        if (m_listener)
            m_listener(emission);
    }
    return -1;
}

QStringList SignalRecorder::names(const QStringList& ofInterest) const
{
    QStringList result;
    for (const Emission& emission : m_emissions) {
        const QString name = QString::fromLatin1(emission.name);
        if (ofInterest.isEmpty() || ofInterest.contains(name))
            result.append(name);
    }
    return result;
}

int SignalRecorder::count(const QByteArray& name) const
{
    int result = 0;
    for (const Emission& emission : m_emissions)
        result += emission.name == name ? 1 : 0;
    return result;
}

QVariantList SignalRecorder::lastArguments(const QByteArray& name) const
{
    for (int i = m_emissions.size() - 1; i >= 0; --i)
        if (m_emissions.at(i).name == name)
            return m_emissions.at(i).arguments;
    return QVariantList();
}

bool SignalRecorder::wait(const QByteArray& name, int expected, int timeoutMs) const
{
    // Emissions already recorded count too; call clear() first to wait for a new one.
    return PeerProcess::waitUntil([&] { return count(name) >= expected; }, timeoutMs);
}
