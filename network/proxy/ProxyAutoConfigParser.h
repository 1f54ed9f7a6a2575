#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>

class QScriptContext;
class QScriptEngine;
class QScriptValue;

// The script engine of a proxy auto-configuration script: the script's own definitions and the
// predefined functions that PAC scripts call (host and address tests, date and time ranges),
// implemented here. The engine belongs to the thread this object lives on and is used only there.
//
// Every evaluation, the script's own first run included, that runs longer than the time-out
// fails, aborted where the engine lets it: the script then counts as invalid, a query as
// answered "DIRECT". A script that failed to evaluate answers nothing but "DIRECT", and so does
// a query whose script throws (with a log line). One evaluation runs at a time: what arrives
// while one runs (the engine lets the thread's events through for its time-out) is refused.
class ProxyAutoConfigParser : public QObject
{
    Q_OBJECT

public:
    // The current time; the date and time range functions read it, tests fix it.
    using Clock = std::function<QDateTime()>;

    static constexpr int defaultEvaluationTimeoutMs = 3000;

    explicit ProxyAutoConfigParser(QObject* parent = nullptr);
    ~ProxyAutoConfigParser() override;

    void setClock(const Clock& clock);
    void setEvaluationTimeout(int milliseconds);

    // Evaluates the script; false for an empty text, an error, an uncaught exception or a
    // time-out.
    bool setConfig(const QString& script);
    // setConfig, with the outcome told by configEvaluated.
    void load(const QString& script);
    // What FindProxyForURL answers; "DIRECT" when the script has no such function, did not
    // evaluate, throws or runs out of time.
    Q_INVOKABLE QString findProxyForUrl(const QString& url, const QString& host);

    // From any thread: aborts the running evaluation and refuses every later one, so that the
    // thread can end.
    void stop();

signals:
    void configEvaluated(bool valid);

private:
    enum class Outcome { Finished, TimedOut, Refused };

    void registerPacFunctions();
    QDateTime _now() const;
    // Runs a step of the script under the evaluation time-out.
    Outcome _guarded(const std::function<void()>& step);

    static QScriptValue _debug(QScriptContext* context, QScriptEngine* engine);
    static QScriptValue _myIpAddress(QScriptContext* context, QScriptEngine* engine);
    static QScriptValue _isInNet(QScriptContext* context, QScriptEngine* engine);
    static QScriptValue _shExpMatch(QScriptContext* context, QScriptEngine* engine);
    static QScriptValue _dnsResolve(QScriptContext* context, QScriptEngine* engine);
    static QScriptValue _dnsDomainIs(QScriptContext* context, QScriptEngine* engine);
    static QScriptValue _isPlainHostName(QScriptContext* context, QScriptEngine* engine);
    static QScriptValue _localHostOrDomainIs(QScriptContext* context, QScriptEngine* engine);
    static QScriptValue _isResolvable(QScriptContext* context, QScriptEngine* engine);
    static QScriptValue _dnsDomainLevels(QScriptContext* context, QScriptEngine* engine);
    static QScriptValue _weekdayRange(QScriptContext* context, QScriptEngine* engine);
    static QScriptValue _dateRange(QScriptContext* context, QScriptEngine* engine);
    static QScriptValue _timeRange(QScriptContext* context, QScriptEngine* engine);

    QScriptEngine* m_engine = nullptr;
    Clock m_clock;
    int m_evaluationTimeoutMs = defaultEvaluationTimeoutMs;
    bool m_timedOut = false;
    bool m_valid = false;
    std::atomic<bool> m_stopped { false };
};
