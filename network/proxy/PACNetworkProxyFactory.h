#pragma once

#include <QByteArray>
#include <QNetworkProxyFactory>
#include <QObject>
#include <QString>
#include <QThread>
#include <QUrl>

class NetworkAccessManager;
class ProxyAutoConfigParser;
class QNetworkReply;
class QTimer;

// The process-wide proxy decided per connection by a proxy auto-configuration script. The
// script is loaded once, from a local file (a path, or a file: URL) or over HTTP, and runs on a
// thread of its own under a time-out, so that a script that never answers cannot hold the
// connections of the process: a query that gets no answer in time goes direct, a first run that
// does not end in time makes the script invalid, and the factory's destructor returns whatever
// the script does.
//
// Only a local file or an HTTP answer 200 of at most maxScriptBytes is evaluated. A server that
// cannot be reached (no answer, refused, time-out) is told apart from a script that is there and
// wrong: the first may pass, the second is a configuration fault (see isUnreachable).
class PACNetworkProxyFactory : public QObject, public QNetworkProxyFactory
{
    Q_OBJECT

public:
    static constexpr int fetchTimeoutMs = 15000;
    // Larger scripts are refused; their fetch stops here.
    static constexpr qint64 maxScriptBytes = 1024 * 1024;

    explicit PACNetworkProxyFactory(const QString& connectionCheckUrl, QObject* parent = nullptr);
    ~PACNetworkProxyFactory() override;

    // The parser's time-out for one evaluation; a query waits a little longer for it.
    void setEvaluationTimeout(int milliseconds);

    // Starts loading the script; ready follows, always from the event loop.
    void setPacFileUrl(const QString& location);
    // The URL that setPacFileUrl makes of a location: a path is a local file, a location without
    // a scheme is fetched over HTTP.
    static QUrl locationUrl(const QString& location);

    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query = QNetworkProxyQuery()) override;
    // The proxies of an answer of FindProxyForURL, in its order; a single NoProxy when it names none.
    static QList<QNetworkProxy> proxiesOf(const QString& answer);

    bool isInvalid() const { return m_invalid; }
    // The script's server could not be reached: the configuration may still be right.
    bool isUnreachable() const { return m_unreachable; }

signals:
    void ready();

private slots:
    void _fileDownloaded();

private:
    // Refuses a script over maxScriptBytes while it is still being fetched.
    void _watchSize(QNetworkReply* reply);
    void _refuseTooLarge(QNetworkReply* reply);
    void _evaluate(const QString& script);
    void _evaluated(bool valid);
    void _finish(bool valid);
    QString _findProxyForUrl(const QString& url, const QString& host);

    NetworkAccessManager* m_manager = nullptr;
    // On the heap: a thread held by the engine's own long work is left to end by itself.
    QThread* m_thread = nullptr;
    ProxyAutoConfigParser* m_parser = nullptr;
    QString m_connectionCheckUrl;
    int m_evaluationTimeoutMs;
    QTimer* m_evaluationDeadline = nullptr;
    // The fetched script so far.
    QByteArray m_body;
    bool m_invalid = true;
    bool m_unreachable = false;
};
