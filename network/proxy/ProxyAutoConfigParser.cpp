#include "network/proxy/ProxyAutoConfigParser.h"

#include "app/Logging.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QRegExp>
#include <QScriptContext>
#include <QScriptEngine>
#include <QScriptValue>
#include <QTimer>

namespace {

const QString gmt = QStringLiteral("GMT");

ProxyAutoConfigParser* parserOf(QScriptEngine* engine)
{
    return qobject_cast<ProxyAutoConfigParser*>(engine->parent());
}

// The values of a range function: its arguments, without a last "GMT" when there are two or more.
QStringList rangeValues(QScriptContext* context, bool* useGmt)
{
    QStringList values;
    for (int i = 0; i < context->argumentCount(); ++i)
        values.append(context->argument(i).toString());
    *useGmt = values.size() >= 2 && values.last() == gmt;
    if (*useGmt)
        values.removeLast();
    return values;
}

int weekdayNumber(const QString& name)
{
    static const QStringList days = { QStringLiteral("MON"), QStringLiteral("TUE"), QStringLiteral("WED"),
                                      QStringLiteral("THU"), QStringLiteral("FRI"), QStringLiteral("SAT"),
                                      QStringLiteral("SUN") };
    return days.indexOf(name) + 1;
}

int monthNumber(const QString& name)
{
    static const QStringList months = { QStringLiteral("JAN"), QStringLiteral("FEB"), QStringLiteral("MAR"),
                                        QStringLiteral("APR"), QStringLiteral("MAY"), QStringLiteral("JUN"),
                                        QStringLiteral("JUL"), QStringLiteral("AUG"), QStringLiteral("SEP"),
                                        QStringLiteral("OCT"), QStringLiteral("NOV"), QStringLiteral("DEC") };
    return months.indexOf(name) + 1;
}

quint32 ipv4Of(const QString& text)
{
    bool ok = false;
    const quint32 address = QHostAddress(text).toIPv4Address(&ok);
    return ok ? address : 0;
}

// The time of day to the second: a range's end second counts as a whole.
QTime wholeSeconds(const QTime& time)
{
    return QTime(time.hour(), time.minute(), time.second());
}

} // namespace

ProxyAutoConfigParser::ProxyAutoConfigParser(QObject* parent)
    : QObject(parent)
    , m_engine(new QScriptEngine(this))
    , m_clock([] { return QDateTime::currentDateTime(); })
{
    registerPacFunctions();
}

ProxyAutoConfigParser::~ProxyAutoConfigParser() = default;

void ProxyAutoConfigParser::setClock(const Clock& clock)
{
    m_clock = clock;
}

void ProxyAutoConfigParser::setEvaluationTimeout(int milliseconds)
{
    m_evaluationTimeoutMs = milliseconds;
}

QDateTime ProxyAutoConfigParser::_now() const
{
    return m_clock();
}

void ProxyAutoConfigParser::registerPacFunctions()
{
    const struct
    {
        const char* name;
        QScriptEngine::FunctionSignature function;
    } functions[] = {
        { "debug", &_debug },
        { "myIpAddress", &_myIpAddress },
        { "isInNet", &_isInNet },
        { "shExpMatch", &_shExpMatch },
        { "dnsResolve", &_dnsResolve },
        { "dnsDomainIs", &_dnsDomainIs },
        { "isPlainHostName", &_isPlainHostName },
        { "localHostOrDomainIs", &_localHostOrDomainIs },
        { "isResolvable", &_isResolvable },
        { "dnsDomainLevels", &_dnsDomainLevels },
        { "weekdayRange", &_weekdayRange },
        { "dateRange", &_dateRange },
        { "timeRange", &_timeRange },
    };
    QScriptValue global = m_engine->globalObject();
    for (const auto& entry : functions)
        global.setProperty(QLatin1String(entry.name), m_engine->newFunction(entry.function));
}

// A script that never ends would hold every connection of the process: the engine lets the
// thread's events run while it evaluates, and the watchdog among them aborts it. Other events
// that arrive meanwhile (a query, a new script) must not start an evaluation inside this one
// (their callers check): the inner one would take the watchdog's abort and turn the event
// processing off for the outer one, which would then never end.
ProxyAutoConfigParser::Outcome ProxyAutoConfigParser::_guarded(const std::function<void()>& step)
{
    if (m_stopped)
        return Outcome::Refused;
    m_timedOut = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    connect(&watchdog, &QTimer::timeout, this, [this]() {
        if (m_engine->isEvaluating()) {
            m_timedOut = true;
            m_engine->abortEvaluation();
        }
    });
    m_engine->setProcessEventsInterval(20);
    QElapsedTimer clock;
    clock.start();
    watchdog.start(m_evaluationTimeoutMs);
    step();
    watchdog.stop();
    m_engine->setProcessEventsInterval(-1);
    if (m_stopped)
        return Outcome::Refused;
    // The engine's own long work lets no event through: the watchdog may not have fired in time.
    return m_timedOut || clock.elapsed() > m_evaluationTimeoutMs ? Outcome::TimedOut : Outcome::Finished;
}

void ProxyAutoConfigParser::stop()
{
    m_stopped = true;
    // Delivered among the events that the engine lets through while it evaluates.
    QMetaObject::invokeMethod(
        this,
        [this]() {
            if (m_engine->isEvaluating())
                m_engine->abortEvaluation();
        },
        Qt::QueuedConnection);
}

bool ProxyAutoConfigParser::setConfig(const QString& script)
{
    if (script.isEmpty()) {
        LOG_WARN << "Invalid PAC file!";
        m_valid = false;
        return false;
    }
    if (m_engine->isEvaluating()) {
        LOG_WARN << "A PAC script arrives while another one is evaluated; refused";
        return false;
    }
    QScriptValue result;
    const Outcome outcome = _guarded([&]() { result = m_engine->evaluate(script, QStringLiteral("proxy.pac"), 1); });
    if (outcome == Outcome::Refused) {
        LOG_WARN << "The PAC script is given up: its thread is ending";
        return false;
    }
    m_valid = false;
    if (outcome == Outcome::TimedOut) {
        LOG_WARN << "The PAC script did not finish within" << m_evaluationTimeoutMs << "ms";
        m_engine->clearExceptions();
        return false;
    }
    const bool failed = result.isError() || m_engine->hasUncaughtException();
    if (failed) {
        LOG_WARN << "The PAC script fails:" << m_engine->uncaughtException().toString();
        m_engine->clearExceptions();
    }
    m_valid = !failed;
    return m_valid;
}

void ProxyAutoConfigParser::load(const QString& script)
{
    emit configEvaluated(setConfig(script));
}

QString ProxyAutoConfigParser::findProxyForUrl(const QString& url, const QString& host)
{
    if (m_engine->isEvaluating()) {
        LOG_WARN << "A proxy query for" << host << "arrives while the PAC script is evaluated; going direct";
        return QStringLiteral("DIRECT");
    }
    if (!m_valid || !m_engine->globalObject().property(QStringLiteral("FindProxyForURL")).isFunction())
        return QStringLiteral("DIRECT");
    // Called through an evaluation, which the watchdog can abort (a plain call cannot be), with
    // the two texts in a scope of their own.
    QScriptContext* scope = m_engine->pushContext();
    scope->activationObject().setProperty(QStringLiteral("url"), QScriptValue(url));
    scope->activationObject().setProperty(QStringLiteral("host"), QScriptValue(host));
    QScriptValue answer;
    const Outcome outcome = _guarded([&]() { answer = m_engine->evaluate(QStringLiteral("FindProxyForURL(url, host)")); });
    m_engine->popContext();
    if (outcome != Outcome::Finished) {
        if (outcome == Outcome::TimedOut)
            LOG_WARN << "FindProxyForURL did not answer within" << m_evaluationTimeoutMs << "ms; going direct";
        m_engine->clearExceptions();
        return QStringLiteral("DIRECT");
    }
    if (m_engine->hasUncaughtException() || answer.isError()) {
        LOG_WARN << "FindProxyForURL throws" << answer.toString() << "; going direct";
        m_engine->clearExceptions();
        return QStringLiteral("DIRECT");
    }
    return answer.toString();
}

QScriptValue ProxyAutoConfigParser::_debug(QScriptContext* context, QScriptEngine*)
{
    if (context->argumentCount() != 1)
        return context->throwError(QStringLiteral("Debug takes one argument"));
    return QScriptValue(QScriptValue::UndefinedValue);
}

QScriptValue ProxyAutoConfigParser::_myIpAddress(QScriptContext* context, QScriptEngine*)
{
    if (context->argumentCount() != 0)
        return context->throwError(QStringLiteral("myIpAddress takes no arguments"));
    const auto addresses = QNetworkInterface::allAddresses();
    for (const QHostAddress& address : addresses) {
        if (address != QHostAddress::LocalHost && address != QHostAddress::LocalHostIPv6)
            return QScriptValue(address.toString());
    }
    return QScriptValue(QScriptValue::UndefinedValue);
}

QScriptValue ProxyAutoConfigParser::_isInNet(QScriptContext* context, QScriptEngine*)
{
    if (context->argumentCount() != 3)
        return context->throwError(QStringLiteral("isInNet takes three arguments"));
    // Addresses only: the host is not looked up.
    const quint32 host = ipv4Of(context->argument(0).toString());
    const quint32 pattern = ipv4Of(context->argument(1).toString());
    const quint32 mask = ipv4Of(context->argument(2).toString());
    return QScriptValue((mask & pattern) == (mask & host));
}

QScriptValue ProxyAutoConfigParser::_shExpMatch(QScriptContext* context, QScriptEngine*)
{
    if (context->argumentCount() != 2)
        return context->throwError(QStringLiteral("shExpMatch takes two arguments"));
    QRegExp pattern(context->argument(1).toString(), Qt::CaseSensitive, QRegExp::Wildcard);
    return QScriptValue(pattern.exactMatch(context->argument(0).toString()));
}

QScriptValue ProxyAutoConfigParser::_dnsResolve(QScriptContext* context, QScriptEngine*)
{
    if (context->argumentCount() != 1)
        return context->throwError(QStringLiteral("dnsResolve takes one argument"));
    const QHostInfo info = QHostInfo::fromName(context->argument(0).toString());
    if (info.addresses().isEmpty())
        return QScriptValue(QScriptValue::NullValue);
    return QScriptValue(info.addresses().first().toString());
}

// The names themselves are compared: a look-up gives back the name it was given.
QScriptValue ProxyAutoConfigParser::_dnsDomainIs(QScriptContext* context, QScriptEngine*)
{
    if (context->argumentCount() != 2)
        return context->throwError(QStringLiteral("dnsDomainIs takes two arguments"));
    return QScriptValue(context->argument(0).toString() == context->argument(1).toString());
}

QScriptValue ProxyAutoConfigParser::_isPlainHostName(QScriptContext* context, QScriptEngine*)
{
    if (context->argumentCount() != 1)
        return context->throwError(QStringLiteral("isPlainHostName takes one argument"));
    return QScriptValue(!context->argument(0).toString().contains(QLatin1Char('.')));
}

QScriptValue ProxyAutoConfigParser::_localHostOrDomainIs(QScriptContext* context, QScriptEngine*)
{
    if (context->argumentCount() != 2)
        return context->throwError(QStringLiteral("localHostOrDomainIs takes two arguments"));
    const QString host = context->argument(0).toString();
    const QString hostdom = context->argument(1).toString();
    return QScriptValue(host == hostdom || hostdom.lastIndexOf(host + QLatin1Char('.')) == 0);
}

QScriptValue ProxyAutoConfigParser::_isResolvable(QScriptContext* context, QScriptEngine*)
{
    if (context->argumentCount() != 1)
        return context->throwError(QStringLiteral("isResolvable takes one argument"));
    return QScriptValue(!QHostInfo::fromName(context->argument(0).toString()).addresses().isEmpty());
}

QScriptValue ProxyAutoConfigParser::_dnsDomainLevels(QScriptContext* context, QScriptEngine*)
{
    if (context->argumentCount() != 1)
        return context->throwError(QStringLiteral("dnsDomainLevels takes one argument"));
    return QScriptValue(context->argument(0).toString().split(QLatin1Char('.')).size());
}

QScriptValue ProxyAutoConfigParser::_weekdayRange(QScriptContext* context, QScriptEngine* engine)
{
    if (context->argumentCount() < 1)
        return context->throwError(QStringLiteral("weekdayRange takes at least one argument"));
    bool useGmt = false;
    const QStringList values = rangeValues(context, &useGmt);
    const QDateTime now = parserOf(engine)->_now();
    const int today = (useGmt ? now.toUTC() : now.toLocalTime()).date().dayOfWeek();
    const int first = weekdayNumber(values.value(0));
    const int last = values.size() >= 2 ? weekdayNumber(values.at(1)) : first;
    if (first == 0 || last == 0)
        return QScriptValue(false);
    return QScriptValue(first <= today && today <= last);
}

QScriptValue ProxyAutoConfigParser::_dateRange(QScriptContext* context, QScriptEngine* engine)
{
    if (context->argumentCount() < 1)
        return context->throwError(QStringLiteral("dateRange takes at least one argument"));
    bool useGmt = false;
    const QStringList values = rangeValues(context, &useGmt);
    // Dates are local whatever the time zone argument says.
    const QDateTime now = parserOf(engine)->_now().toLocalTime();
    const QDate today = now.date();

    const auto number = [](const QString& text, bool* ok) { return text.toInt(ok, 10); };
    if (values.size() == 1) {
        bool isNumber = false;
        const int value = number(values.first(), &isNumber);
        if (isNumber)
            return QScriptValue(value > 31 ? value == today.year() : value == today.day());
        return QScriptValue(monthNumber(values.first()) == today.month());
    }

    struct Parts
    {
        int year;
        int month;
        int day;
    };
    Parts start { today.year(), 1, 1 };
    Parts end { today.year(), 12, 31 };
    const int half = values.size() / 2;
    const auto apply = [&](Parts& parts, const QString& text) {
        bool isNumber = false;
        const int value = number(text, &isNumber);
        if (isNumber && value > 31)
            parts.year = value;
        else if (isNumber)
            parts.day = value;
        else
            parts.month = monthNumber(text);
    };
    for (int i = 0; i < values.size(); ++i)
        apply(i < half ? start : end, values.at(i));
    bool firstIsDay = false;
    const int firstValue = number(values.first(), &firstIsDay);
    if (values.size() == 2 && firstIsDay && firstValue <= 31) {
        start.month = today.month();
        end.month = today.month();
    }
    const QDate startDate(start.year, start.month, start.day);
    const QDate endDate(end.year, end.month, end.day);
    if (!startDate.isValid() || !endDate.isValid())
        return QScriptValue(false);
    const QDateTime from(startDate, QTime(0, 0), Qt::LocalTime);
    const QDateTime to(endDate, QTime(0, 0), Qt::LocalTime);
    return QScriptValue(from <= now && now <= to);
}

QScriptValue ProxyAutoConfigParser::_timeRange(QScriptContext* context, QScriptEngine* engine)
{
    if (context->argumentCount() < 1)
        return context->throwError(QStringLiteral("timeRange takes at least one argument"));
    bool useGmt = false;
    const QStringList texts = rangeValues(context, &useGmt);
    QList<int> values;
    for (const QString& text : texts)
        values.append(text.toInt());
    const QDateTime moment = parserOf(engine)->_now();
    const QTime now = wholeSeconds((useGmt ? moment.toUTC() : moment.toLocalTime()).time());

    if (values.size() == 1)
        return QScriptValue(now.hour() == values.at(0));
    if (values.size() == 2)
        return QScriptValue(values.at(0) <= now.hour() && now.hour() <= values.at(1));
    QTime from(0, 0, 0);
    QTime to(0, 0, 0);
    if (values.size() == 4) {
        from = QTime(values.at(0), values.at(1), 0);
        to = QTime(values.at(2), values.at(3), 59);
    } else if (values.size() == 6) {
        from = QTime(values.at(0), values.at(1), values.at(2));
        to = QTime(values.at(3), values.at(4), values.at(5));
    }
    if (!from.isValid() || !to.isValid())
        return QScriptValue(false);
    // Within one day: a range that passes midnight is never true.
    return QScriptValue(from <= now && now <= to);
}
