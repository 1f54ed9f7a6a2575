#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaMethod>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QVector>

#include <functional>

// Records every signal of an object's own class as it is emitted, in order, with its arguments
// and the monotonic clock's time (comparable across the processes of one machine).
class SignalRecorder : public QObject
{
public:
    struct Emission
    {
        QByteArray name;
        QVariantList arguments;
        qint64 monotonicNs = 0;
    };

    explicit SignalRecorder(QObject* source);

    QList<Emission> emissions() const { return m_emissions; }
    // The names in order, those of interest only when given.
    QStringList names(const QStringList& ofInterest = QStringList()) const;
    int count(const QByteArray& name) const;
    // The arguments of the signal's last emission; empty when it has none.
    QVariantList lastArguments(const QByteArray& name) const;
    void clear() { m_emissions.clear(); }
    // Runs the event loop until the signal has been recorded count times.
    bool wait(const QByteArray& name, int count = 1, int timeoutMs = 10000) const;
    // Also told of each emission as it happens.
    void setListener(std::function<void(const Emission&)> listener) { m_listener = std::move(listener); }

    static qint64 monotonicNs();

    int qt_metacall(QMetaObject::Call call, int id, void** arguments) override;

private:
    QVector<QMetaMethod> m_signals;
    QList<Emission> m_emissions;
    std::function<void(const Emission&)> m_listener;
};
