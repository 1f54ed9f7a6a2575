#include "network/proxy/PACNetworkProxyFactory.h"

#include "app/Logging.h"
#include "network/NetworkAccessManager.h"
#include "network/UrlText.h"
#include "network/proxy/ProxyAutoConfigParser.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QDeadlineTimer>
#include <QRegExp>
#include <QTimer>
#include <QWaitCondition>

#include <memory>

namespace {

// What the script thread hands back to a query that waits for it.
struct PendingAnswer
{
    QMutex mutex;
    QWaitCondition done;
    bool answered = false;
    QString answer;
};

// An evaluation that outlasts its time-out answers "DIRECT", but the watchdog cannot interrupt
// the host look-ups of the script's functions nor the engine's own long work: a query waits this
// much longer for the script's thread, then goes direct by itself. The script's first run is
// given the same margin before it counts as invalid.
constexpr int queryMarginMs = 1000;

// How long the destructor waits for the script's thread once the evaluation has been aborted.
// The engine cannot abort its own long work (a huge join or JSON.parse); such a thread is left
// to end by itself.
constexpr int stopWaitMs = 1000;

} // namespace

PACNetworkProxyFactory::PACNetworkProxyFactory(const QString& connectionCheckUrl, QObject* parent)
    : QObject(parent)
    , m_manager(NetworkAccessManager::acquire(this))
    , m_thread(new QThread())
    , m_parser(new ProxyAutoConfigParser())
    , m_connectionCheckUrl(connectionCheckUrl)
    , m_evaluationTimeoutMs(ProxyAutoConfigParser::defaultEvaluationTimeoutMs)
    , m_evaluationDeadline(new QTimer(this))
{
    m_evaluationDeadline->setSingleShot(true);
    connect(m_evaluationDeadline, &QTimer::timeout, this, [this]() {
        LOG_WARN << "The PAC script did not finish within" << m_evaluationTimeoutMs << "ms and cannot be aborted";
        _finish(false);
    });
    m_thread->setObjectName(QStringLiteral("PAC script"));
    m_parser->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_parser, &QObject::deleteLater);
    connect(m_parser, &ProxyAutoConfigParser::configEvaluated, this, &PACNetworkProxyFactory::_evaluated);
    m_thread->start();
}

PACNetworkProxyFactory::~PACNetworkProxyFactory()
{
    m_parser->stop();
    m_thread->quit();
    if (m_thread->wait(stopWaitMs)) {
        delete m_thread;
    } else {
        LOG_WARN << "The PAC script's thread is held by the script engine; it is left to end by itself";
        QThread* thread = m_thread;
        connect(thread, &QThread::finished, thread, &QObject::deleteLater);
        // It may have ended before the connection was made.
        if (thread->isFinished())
            delete thread;
    }
    NetworkAccessManager::release(this);
}

void PACNetworkProxyFactory::setEvaluationTimeout(int milliseconds)
{
    m_evaluationTimeoutMs = milliseconds;
    QMetaObject::invokeMethod(m_parser, [parser = m_parser, milliseconds]() { parser->setEvaluationTimeout(milliseconds); });
}

QUrl PACNetworkProxyFactory::locationUrl(const QString& location)
{
    if (location.startsWith(QLatin1Char('/')))
        return QUrl::fromLocalFile(location);
    const QUrl url(location, QUrl::TolerantMode);
    if (url.scheme().isEmpty())
        return QUrl(QStringLiteral("http://") + location, QUrl::TolerantMode);
    return url;
}

void PACNetworkProxyFactory::setPacFileUrl(const QString& location)
{
    m_invalid = true;
    m_unreachable = false;
    const QUrl url = locationUrl(location);
    if (url.isLocalFile()) {
        QFile file(url.toLocalFile());
        QByteArray script;
        if (file.open(QIODevice::ReadOnly))
            script = file.read(maxScriptBytes + 1);
        else
            LOG_WARN << "Cannot read the PAC file" << url.toLocalFile() << ":" << file.errorString();
        // Outcomes come after the caller has started to wait.
        if (script.size() > maxScriptBytes) {
            LOG_WARN << "The PAC file" << url.toLocalFile() << "is larger than" << maxScriptBytes << "bytes; refused";
            QTimer::singleShot(0, this, [this]() { _finish(false); });
            return;
        }
        QTimer::singleShot(0, this, [this, script]() { _evaluate(QString::fromUtf8(script)); });
        return;
    }
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")) {
        LOG_WARN << "A PAC file is read from a local file or over HTTP, not from" << loggedUrl(url);
        QTimer::singleShot(0, this, [this]() { _finish(false); });
        return;
    }
    QNetworkReply* reply = m_manager->get(QNetworkRequest(url), fetchTimeoutMs);
    if (!reply) {
        QTimer::singleShot(0, this, [this]() { _finish(false); });
        return;
    }
    _watchSize(reply);
    connect(reply, &QNetworkReply::finished, this, &PACNetworkProxyFactory::_fileDownloaded);
}

void PACNetworkProxyFactory::_watchSize(QNetworkReply* reply)
{
    m_body.clear();
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply]() {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > maxScriptBytes)
            _refuseTooLarge(reply);
    });
    // Read as it comes, so that a body without a declared length stops at the cap too.
    connect(reply, &QNetworkReply::readyRead, this, [this, reply]() {
        m_body += reply->read(maxScriptBytes + 1 - m_body.size());
        if (m_body.size() > maxScriptBytes)
            _refuseTooLarge(reply);
    });
}

void PACNetworkProxyFactory::_refuseTooLarge(QNetworkReply* reply)
{
    disconnect(reply, nullptr, this, nullptr);
    m_body.clear();
    LOG_WARN << "The PAC file at" << loggedUrl(reply->url()) << "is larger than" << maxScriptBytes << "bytes; refused";
    // The wrapper deletes the reply once it has finished.
    reply->abort();
    _finish(false);
}

void PACNetworkProxyFactory::_fileDownloaded()
{
    auto* reply = qobject_cast<QNetworkReply*>(sender());
    if (!reply)
        return;
    m_body += reply->read(maxScriptBytes + 1 - m_body.size());
    QByteArray script;
    script.swap(m_body);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 0) {
        // No answer at all: the server, or the way to it, is down for now.
        LOG_WARN << "The PAC file at" << loggedUrl(reply->url()) << "cannot be reached:"
                 << withoutQueries(reply->errorString(), reply->url());
        m_unreachable = true;
        _finish(false);
        return;
    }
    if (status != 200) {
        LOG_WARN << "The PAC file at" << loggedUrl(reply->url()) << "is answered with status" << status;
        _finish(false);
        return;
    }
    if (script.size() > maxScriptBytes) {
        _refuseTooLarge(reply);
        return;
    }
    _evaluate(QString::fromUtf8(script));
}

void PACNetworkProxyFactory::_evaluate(const QString& script)
{
    // The outcome comes back as configEvaluated, a connection that ends with the factory; an
    // engine that cannot be aborted is not waited for past the deadline.
    m_evaluationDeadline->start(m_evaluationTimeoutMs + queryMarginMs);
    QMetaObject::invokeMethod(m_parser, [parser = m_parser, script]() { parser->load(script); });
}

void PACNetworkProxyFactory::_evaluated(bool valid)
{
    // After the deadline the outcome is given already.
    if (!m_evaluationDeadline->isActive())
        return;
    m_evaluationDeadline->stop();
    _finish(valid);
}

void PACNetworkProxyFactory::_finish(bool valid)
{
    m_invalid = !valid;
    emit ready();
}

QString PACNetworkProxyFactory::_findProxyForUrl(const QString& url, const QString& host)
{
    auto pending = std::make_shared<PendingAnswer>();
    QMetaObject::invokeMethod(m_parser, [parser = m_parser, pending, url, host]() {
        const QString answer = parser->findProxyForUrl(url, host);
        QMutexLocker lock(&pending->mutex);
        pending->answer = answer;
        pending->answered = true;
        pending->done.wakeAll();
    });
    QMutexLocker lock(&pending->mutex);
    if (!pending->answered)
        pending->done.wait(&pending->mutex, QDeadlineTimer(m_evaluationTimeoutMs + queryMarginMs));
    if (!pending->answered) {
        LOG_WARN << "The PAC script gives no answer for" << host << "in time; going direct";
        return QStringLiteral("DIRECT");
    }
    return pending->answer;
}

QList<QNetworkProxy> PACNetworkProxyFactory::queryProxy(const QNetworkProxyQuery& query)
{
    QUrl url = query.url();
    const QString text = url.toString();
    // Socket queries come without a URL (or with the host alone): they get the check URL's proxy.
    if (text.isEmpty() || text.startsWith(QLatin1String("//xmpp")))
        url = QUrl(m_connectionCheckUrl);
    return proxiesOf(_findProxyForUrl(url.toString(QUrl::FullyEncoded), url.host(QUrl::FullyDecoded)));
}

QList<QNetworkProxy> PACNetworkProxyFactory::proxiesOf(const QString& answer)
{
    QList<QNetworkProxy> proxies;
    const QStringList entries = answer.split(QLatin1Char(';'));
    for (const QString& entry : entries) {
        const QStringList parts = entry.trimmed().split(QRegExp(QStringLiteral("[ :]")));
        if (parts.size() < 2)
            continue;
        QNetworkProxy::ProxyType type;
        const QString& keyword = parts.at(0);
        if (keyword == QLatin1String("PROXY"))
            type = QNetworkProxy::HttpProxy;
        else if (keyword == QLatin1String("SOCKS") || keyword == QLatin1String("SOCKS5"))
            type = QNetworkProxy::Socks5Proxy;
        else {
            LOG_WARN << "PAC answer with an unknown keyword skipped:" << keyword;
            continue;
        }
        QNetworkProxy proxy(type, parts.at(1));
        if (parts.size() > 2)
            proxy.setPort(parts.at(2).toUShort());
        proxies.append(proxy);
    }
    if (proxies.isEmpty())
        proxies.append(QNetworkProxy(QNetworkProxy::NoProxy));
    return proxies;
}
