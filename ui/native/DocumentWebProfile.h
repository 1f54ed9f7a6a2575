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
//
// The first profile starts the web engine; the engine's default profile is then given the folder
// start-up names (setDefaultProfileFolder), so that nothing of the engine's lands outside it.
// Every web view of the program takes a profile of this type.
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
    // The folder of the engine's default profile ("<folder>/Storage" and "<folder>/Cache"), given
    // to it when the first profile of this type starts the engine; nothing when empty.
    static void setDefaultProfileFolder(const QString& folder);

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
    static void _prepareDefaultProfile();

    DocumentRequestInterceptor* m_interceptor;
    QString m_apiToken;
    QUrl m_serviceUrl;
};
