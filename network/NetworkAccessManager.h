#pragma once

#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QVector>

#include <functional>

class QAuthenticator;
class QHttpMultiPart;
class QIODevice;
class QNetworkCookieJar;
class QNetworkProxy;
class QNetworkReply;
class QNetworkRequest;
class QSslConfiguration;
class QSslError;
class QTimer;
class QUrl;

QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED
// The bearer layer's accessibility, kept for the owners that follow it.
using NetworkAccessibility = QNetworkAccessManager::NetworkAccessibility;
QT_WARNING_POP

// What a proxy that asks for authentication is given.
struct ProxyCredentials
{
    QString user;
    QString password;
};

// One pooled QNetworkAccessManager per owning object. Adds a time-out per request, completion
// callbacks keyed by URL text, proxy credentials from its owner and warnings for network and
// TLS errors. A reply reaches exactly one of: the callback registered for its URL text (which
// then owns and deletes it) or the finished signal (the wrapper deletes it later).
// Wrappers are made, used and destroyed on the GUI thread, like their owners; nothing of them is
// shared with another thread, so they take no locks.
class NetworkAccessManager : public QObject
{
    Q_OBJECT

public:
    using ReplyCallback = std::function<void(QNetworkReply*)>;
    // Told whether the credentials were already supplied once (true: the proxy rejected them).
    using ProxyAuthenticationCallback = std::function<void(bool)>;
    // Asked for the credentials when a proxy wants them, so that a change of the settings counts.
    using ProxyCredentialsSource = std::function<ProxyCredentials()>;
    // Whether a proxy that asks for credentials is one the hub was configured with.
    using ProxyTrust = std::function<bool(const QNetworkProxy&)>;

    // The owner's wrapper, made on its first call. Owners give it back with release from their
    // destructors.
    static NetworkAccessManager* acquire(QObject* owner);
    static void release(QObject* owner);
    // Each wrapper's connection cache is cleared at once when none of its requests runs, else
    // when the last one has finished (clearing it under a running request can lose its answer).
    static void clearAllAccessCaches();
    static void resetAllAuthentication();
    // Process-wide, like the proxy configuration that it follows. Without one, only the
    // application proxy itself is trusted.
    static void setProxyTrust(const ProxyTrust& trust);
    // A real proxy (never a web server answering 407 to a direct request) that the trust accepts.
    static bool isTrustedProxy(const QNetworkProxy& proxy);
    // Same type, host (case-insensitive) and port.
    static bool sameProxy(const QNetworkProxy& a, const QNetworkProxy& b);
    // Process exit: aborts what still runs, then deletes every pooled wrapper.
    static void releaseAll();

    // Each returns the new reply; timeoutMs > 0 aborts the reply when it has not finished in
    // time, 0 lets it run until the network stack ends it.
    QNetworkReply* get(const QNetworkRequest& request, int timeoutMs);
    QNetworkReply* head(const QNetworkRequest& request, int timeoutMs);
    QNetworkReply* post(const QNetworkRequest& request, const QByteArray& body, int timeoutMs);
    QNetworkReply* post(const QNetworkRequest& request, QHttpMultiPart* parts, int timeoutMs);
    // A body read from a device, which must stay until the reply has finished.
    QNetworkReply* post(const QNetworkRequest& request, QIODevice* body, int timeoutMs);
    QNetworkReply* put(const QNetworkRequest& request, const QByteArray& body, int timeoutMs);
    QNetworkReply* put(const QNetworkRequest& request, QHttpMultiPart* parts, int timeoutMs);
    QNetworkReply* put(const QNetworkRequest& request, QIODevice* body, int timeoutMs);
    QNetworkReply* deleteResource(const QNetworkRequest& request, int timeoutMs);
    QNetworkReply* deleteResource(const QNetworkRequest& request, const QByteArray& body, int timeoutMs);
    // Opens a secure connection to the host ahead of the requests that will use it.
    void connectToHostEncrypted(const QString& host, quint16 port, const QSslConfiguration& configuration);

    void registerCallback(const QString& urlText, const ReplyCallback& callback);
    void setProxyAuthenticationCallback(const ProxyAuthenticationCallback& callback);
    // Without a source a proxy that asks for credentials is told none are set up.
    void setProxyCredentialsSource(const ProxyCredentialsSource& source);

    QNetworkCookieJar* cookieJar() const;
    void setCookieJar(QNetworkCookieJar* jar);

    void ensureNetworkAccessible();
    void watchReply(QNetworkReply* reply, int timeoutMs);
    void abortRunningReplies();

    int pendingReplyCount() const;
    // A cleared connection cache is owed once the running requests have finished.
    bool clearCachePending() const { return m_clearCacheWhenIdle; }
    bool hasTimer(QNetworkReply* reply) const;
    bool credentialsSupplied() const;

signals:
    void finished(QNetworkReply* reply);
#ifdef Q_MOC_RUN
    void networkAccessibleChanged(NetworkAccessibility accessible);
#else
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    void networkAccessibleChanged(NetworkAccessibility accessible);
    QT_WARNING_POP
#endif

private slots:
    void onProxyAuthenticationRequired(const QNetworkProxy& proxy, QAuthenticator* authenticator);
    void onFinished(QNetworkReply* reply);
    void onSslErrors(QNetworkReply* reply, const QList<QSslError>& errors);
    void onEncrypted(QNetworkReply* reply);
#ifdef Q_MOC_RUN
    void onNetworkAccessibleChanged(NetworkAccessibility accessible);
#else
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    void onNetworkAccessibleChanged(NetworkAccessibility accessible);
    QT_WARNING_POP
#endif

private:
    NetworkAccessManager();
    ~NetworkAccessManager() override;

    static bool _isConnectionError(QNetworkReply::NetworkError error);

    // The pool is process-wide because a proxy change must reach every owner's wrapper and every
    // reply still running must be aborted at process exit.
    static QMap<QObject*, NetworkAccessManager*>& registry();
    static ProxyTrust& proxyTrust();

    // Repairs the accessibility, issues the request on the inner manager and watches its reply.
    QNetworkReply* _issue(int timeoutMs, const std::function<QNetworkReply*()>& request);
    // A reply deleted by its owner before it finished leaves the pending list and its timer.
    void _forget(QNetworkReply* reply);
    bool _checkManager() const;
    // Gives the connections to the URL's port TCP_NODELAY (see onEncrypted).
    static void _sendWithoutDelay(const QUrl& url);
    void _makeConnections();
    void _unmakeConnections();

    QNetworkAccessManager* m_qNetworkAccessManager = nullptr;
    // A timer that has fired deletes itself; the entry then holds null.
    QMap<QNetworkReply*, QPointer<QTimer>> m_replyTimers;
    ProxyAuthenticationCallback m_proxyAuthenticationCallback;
    ProxyCredentialsSource m_proxyCredentials;
    QMap<QString, ReplyCallback> m_callbacks;
    bool m_credentialsSupplied = false;
    QVector<QNetworkReply*> m_pendingReplies;
    bool m_clearCacheWhenIdle = false;
};
