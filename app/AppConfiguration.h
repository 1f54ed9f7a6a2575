#pragma once

#include <QObject>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class PrivateSettingsFile;

// The process-wide configuration over the INI file "TessaryWorkspaceSettings.ini" in the data
// folder: one getter per key, with its default, and a setter where the program changes a key.
// The hub's credentials (app/hubid, app/hubname, app/serial, app/password) are provisioned
// with the installation; the file is readable by its owner only, and never read or written
// through a symbolic link (see PrivateSettingsFile).
class AppConfiguration : public QObject
{
    Q_OBJECT

public:
    // Process-wide: one settings file serves every subsystem, and start-up reads it before the
    // application object exists.
    static AppConfiguration& instance();

    // A configuration over the given file; the program uses instance(), tests their own files.
    // Sets the application's identity from app/organization, app/domain and app/name.
    explicit AppConfiguration(const QString& filePath);

    // "<data folder>/TessaryWorkspaceSettings.ini"; empty when the data folder is not available.
    static QString defaultFilePath();

    // Path of the settings file ("<data folder>/TessaryWorkspaceSettings.ini"); empty when the
    // data folder is not available.
    QString filePath() const;

    // app/
    QString appName() const;
    QString channel() const;
    QString environment() const;
    QString hubId() const;
    QString hubName() const;
    QString password() const;
    QString serialNumber() const;
    int fingers() const;
    // app/installCommand: the program that installs a downloaded release, given the release file
    // as its one argument; empty when this installation installs no updates itself.
    QString installCommand() const;
    // xmpp/
    QString xmppHost() const;
    QString xmppDomain() const;
    int xmppPort() const;
    QString xmppResource();
    // rest/, realtime/, net/
    QString restHost() const;
    QString realtimeUrl() const;
    int checkConnectionPeriod() const;
    QString urlToCheckConnection() const;
    // rest/ TLS material of the hub, provisioned with the installation: the client certificate
    // and its pass-phrase-protected key (files, by default in "<data folder>/certificates/"),
    // the pass phrase, and an optional file of CAs trusted besides the system's.
    QString restClientCertificate() const;
    QString restClientKey() const;
    QString restClientKeyPassphrase() const;
    QString restCaCertificates() const;
    // rest/clientTokenKey: the release service's client-token key, 32 hexadecimal digits,
    // provisioned with the installation like the client key's pass phrase.
    QString restClientTokenKey() const;
    // rest/ time-outs in milliseconds: an ordinary request, and a transfer without progress.
    int restRequestTimeout() const;
    int restTransferTimeout() const;
    // rtc/ the call servers, provisioned with the installation: the STUN and TURN hosts
    // ("host" or "host:port", port 443 when none; one per region, in the order tried), the TURN
    // account (the password has no default: without it no TURN server is used), a file of CAs
    // trusted for TLS to TURN besides the system's, and the local addresses calls gather their
    // candidates on (none: every interface).
    QStringList rtcIceHosts() const;
    QString rtcTurnUser() const;
    QString rtcTurnPassword() const;
    QString rtcTurnCaCertificates() const;
    QStringList rtcIceLocalAddresses() const;
    // proxy/
    QString proxyType() const;
    QString proxyIp() const;
    QString proxyPort() const;
    QString proxyUser() const;
    QString proxyPassword() const;
    QString proxyPac() const;
    // media/, volume/
    QString audioInput() const;
    QString audioOutput() const;
    QString videoInput() const;
    QString videoResolution() const;
    int volume() const;
    int alertVolume() const;
    bool mute() const;
    // opengl/, conf/
    bool customOpenGL();
    bool resourceMonitor();
    bool showCursor();
    int smoothBackwardMatch() const;
    qreal smoothFactor() const;
    int smoothStretchSize() const;

    void setHubName(const QString& value);
    void setProxyType(const QString& value);
    void setProxyIp(const QString& value);
    void setProxyPort(const QString& value);
    void setProxyUser(const QString& value);
    void setProxyPassword(const QString& value);
    void setProxyPac(const QString& value);
    void setAudioInput(const QString& value);
    void setAudioOutput(const QString& value);
    void setVideoInput(const QString& value);
    void setVideoResolution(const QString& value);
    void setVolume(int value);
    void setAlertVolume(int value);
    void setMute(bool value);

    // proxy/type as a proxy type number: None 0, HTTP 1, SOCKS5 2, System 3, PAC 4; an unknown
    // text is logged and means no proxy (0).
    int _getInternalProxyType() const;

    void setXmppResourceToMachineId();

    // Writes pending changes to the file now.
    void sync();

    // Logs what is wrong with the settings file, if anything (also done on construction, when
    // the log file may not be open yet).
    void reportFileState() const;

private:
    QVariant _value(const char* key, const QVariant& defaultValue = QVariant()) const;
    QVariant _nullDefaulted(const char* key, const QVariant& defaultValue) const;
    QString _emptyAsAbsent(const char* key) const;
    bool _writtenBackWhenAbsent(const char* key);
    void _set(const char* key, const QVariant& value);
    void _syncPrivate();

    QString m_filePath;
    std::shared_ptr<PrivateSettingsFile> m_file;
    // The file's settings object.
    QSettings* m_settings = nullptr;
};
