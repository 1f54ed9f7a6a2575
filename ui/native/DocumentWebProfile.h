#pragma once

#include <QQuickWebEngineProfile>
#include <QString>
#include <QUrl>

class DocumentRequestInterceptor;

// The web profile of the office-document viewer (QML type DocumentWebProfile of "Moxel" 1.0): off
// the record, so that nothing of the service's pages stays on disk, with the request interceptor
// that gives the service's requests the API token and refuses pages elsewhere. A profile starts
// with the service start-up names (the "rest/host" setting, see setDefaultServiceUrl); without
// one it refuses every page until serviceUrl is set.
class DocumentWebProfile : public QQuickWebEngineProfile
{
    Q_OBJECT
    Q_PROPERTY(QString apiToken READ apiToken WRITE setApiToken NOTIFY apiTokenChanged)
    Q_PROPERTY(QUrl serviceUrl READ serviceUrl WRITE setServiceUrl NOTIFY serviceUrlChanged)

public:
    explicit DocumentWebProfile(QObject* parent = nullptr);

    static void registerQmlType();
    // The service of the profiles made from now on: QML makes them, so their owner hands the
    // value in here.
    static void setDefaultServiceUrl(const QUrl& url);

    QString apiToken() const { return m_apiToken; }
    void setApiToken(const QString& token);
    QUrl serviceUrl() const { return m_serviceUrl; }
    void setServiceUrl(const QUrl& url);

    // A page the viewer may load: https on the service's host and port.
    Q_INVOKABLE bool isServicePage(const QUrl& url) const;

signals:
    void apiTokenChanged();
    void serviceUrlChanged();

private:
    DocumentRequestInterceptor* m_interceptor;
    QString m_apiToken;
    QUrl m_serviceUrl;
};
