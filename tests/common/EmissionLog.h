#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSignalSpy>
#include <QVariantList>

#include <map>
#include <memory>

class QEventLoop;

// Every signal an object emits, in the order emitted, each with its arguments (their types must
// be known to the meta-type system). Waiting runs the event loop until the emission comes.
class EmissionLog : public QObject
{
    Q_OBJECT

public:
    struct Emission
    {
        QByteArray name;
        QVariantList arguments;
    };

    explicit EmissionLog(QObject* source);

    const QList<Emission>& emissions() const { return m_emissions; }
    QList<QByteArray> names() const;
    int count(const QByteArray& name) const;
    // The arguments of the first emission of that signal (empty when there was none).
    QVariantList first(const QByteArray& name) const;
    void clear() { m_emissions.clear(); }

    // Runs the event loop until the signal has been emitted count times since the last clear, or
    // the time is up; whether it was.
    bool waitFor(const QByteArray& name, int count = 1, int timeoutMs = 20000);

private slots:
    void record();

private:
    std::map<int, std::unique_ptr<QSignalSpy>> m_spies;
    QList<Emission> m_emissions;
    // What waitFor waits for, and the loop it runs meanwhile.
    QByteArray m_awaited;
    int m_awaitedCount = 0;
    QEventLoop* m_loop = nullptr;
};
