#include "app/AppConfiguration.h"

#include "app/ApplicationIdentity.h"
#include "app/HardwareIdentifier.h"
#include "app/Logging.h"
#include "app/PrivateSettingsFile.h"
#include "app/StandardPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>


namespace {

// The maker's endpoints. The reserved ".test" domain keeps a build that was never provisioned
// from talking to anybody.
const char kDefaultXmppHost[] = "xmpp.tessary.test";
const char kDefaultRestHost[] = "https://cloud.tessary.test/canvas/api";
const char kDefaultRealtimeUrl[] = "https://cloud.tessary.test:443/hub";
const char kDefaultCheckUrl[] = "https://netcheck.tessary.test/favicon.ico";

const char kFileName[] = "TessaryWorkspaceSettings.ini";

} // namespace

AppConfiguration& AppConfiguration::instance()
{
    static AppConfiguration configuration(defaultFilePath());
    return configuration;
}

QString AppConfiguration::defaultFilePath()
{
    const QString folder = applicationDataFolder();
    return folder.isEmpty() ? QString() : folder + QDir::separator() + QLatin1String(kFileName);
}

AppConfiguration::AppConfiguration(const QString& filePath)
    : m_filePath(filePath)
{
    LOG_INFO << m_filePath;

    m_file = std::make_shared<PrivateSettingsFile>(m_filePath);
    m_settings = &m_file->settings();
    reportFileState();

    // The installation may name the organisation and the program otherwise; start-up sets the
    // program's own names again before it opens the native settings store.
    ApplicationIdentity::apply(_value("app/organization", QLatin1String(ApplicationIdentity::kOrganizationName)).toString(),
                               _value("app/domain", QLatin1String(ApplicationIdentity::kOrganizationDomain)).toString(),
                               appName());
}

QString AppConfiguration::filePath() const
{
    return m_filePath;
}

QVariant AppConfiguration::_value(const char* key, const QVariant& defaultValue) const
{
    return m_settings->value(QLatin1String(key), defaultValue);
}

QVariant AppConfiguration::_nullDefaulted(const char* key, const QVariant& defaultValue) const
{
    const QVariant value = _value(key, defaultValue);
    return value.isNull() ? defaultValue : value;
}

QString AppConfiguration::_emptyAsAbsent(const char* key) const
{
    const QVariant value = _value(key);
    if (!value.isValid())
        return QString();
    const QString text = value.toString();
    return text.isEmpty() ? QString() : text;
}

bool AppConfiguration::_writtenBackWhenAbsent(const char* key)
{
    const QVariant value = _value(key);
    if (!value.isValid()) {
        m_settings->setValue(QLatin1String(key), false);
        _syncPrivate();
        return false;
    }
    return value.toBool();
}

void AppConfiguration::_set(const char* key, const QVariant& value)
{
    m_settings->setValue(QLatin1String(key), value);
    // Written at once: the exit task ends the process without running destructors.
    _syncPrivate();
}

void AppConfiguration::reportFileState() const
{
    switch (m_file->state()) {
    case PrivateSettingsFile::State::Ready:
        break;
    case PrivateSettingsFile::State::FormatError:
        if (m_file->copyPath().isEmpty())
            LOG_WARN << "The settings file" << m_filePath << "has lines that cannot be read; the program goes on with the"
                     << "values it could read, and no copy of the file could be kept: the next change to the settings"
                     << "drops the lines that cannot be read";
        else
            LOG_WARN << "The settings file" << m_filePath << "has lines that cannot be read; the program goes on with the"
                     << "values it could read, and the file as it was is kept in" << m_file->copyPath();
        break;
    case PrivateSettingsFile::State::Unreadable:
        LOG_CRITICAL << "Cannot read the settings file" << m_filePath << "- the hub runs without its credentials and"
                     << "server settings, on the defaults, and the file is left as it is";
        break;
    case PrivateSettingsFile::State::SymbolicLink:
        LOG_CRITICAL << "The settings file" << m_filePath << "is a symbolic link; it is neither read nor written, and the"
                     << "hub runs without its credentials and server settings, on the defaults";
        break;
    case PrivateSettingsFile::State::Unusable:
        if (!m_filePath.isEmpty())
            LOG_CRITICAL << "The settings file" << m_filePath << "is not a file that can be used; it is neither read nor"
                         << "written, and the hub runs without its credentials and server settings, on the defaults";
        break;
    }
}

void AppConfiguration::_syncPrivate()
{
    if (m_file->sync())
        return;
    switch (m_file->state()) {
    case PrivateSettingsFile::State::Ready:
    case PrivateSettingsFile::State::FormatError:
        LOG_WARN << "Cannot write the settings file" << m_filePath;
        break;
    case PrivateSettingsFile::State::Unreadable:
        LOG_WARN << "The settings file" << m_filePath << "is not written, as it could not be read";
        break;
    case PrivateSettingsFile::State::SymbolicLink:
    case PrivateSettingsFile::State::Unusable:
        break;
    }
}

void AppConfiguration::sync()
{
    _syncPrivate();
}

QString AppConfiguration::appName() const { return _value("app/name", QLatin1String(ApplicationIdentity::kApplicationName)).toString(); }
QString AppConfiguration::channel() const { return _emptyAsAbsent("app/channel"); }
QString AppConfiguration::environment() const { return _value("app/environment", QString()).toString(); }
QString AppConfiguration::hubId() const { return _emptyAsAbsent("app/hubid"); }
QString AppConfiguration::hubName() const { return _emptyAsAbsent("app/hubname"); }
QString AppConfiguration::password() const { return _emptyAsAbsent("app/password"); }
QString AppConfiguration::serialNumber() const { return _emptyAsAbsent("app/serial"); }
QString AppConfiguration::installCommand() const { return _emptyAsAbsent("app/installCommand"); }
int AppConfiguration::fingers() const { return _value("app/fingers", 5).toInt(); }

QString AppConfiguration::xmppHost() const { return _value("xmpp/host", QLatin1String(kDefaultXmppHost)).toString(); }
QString AppConfiguration::xmppDomain() const { return _value("xmpp/domain", QLatin1String(kDefaultXmppHost)).toString(); }
int AppConfiguration::xmppPort() const { return _value("xmpp/port", 443).toInt(); }

QString AppConfiguration::xmppResource()
{
    const QVariant value = _value("xmpp/resource");
    if (value.isValid())
        return value.toString();
    setXmppResourceToMachineId();
    return _value("xmpp/resource").toString();
}

void AppConfiguration::setXmppResourceToMachineId()
{
    _set("xmpp/resource", HardwareIdentifier::instance().GUID());
}

QString AppConfiguration::restHost() const { return _value("rest/host", QLatin1String(kDefaultRestHost)).toString(); }
QString AppConfiguration::realtimeUrl() const { return _value("realtime/url", QLatin1String(kDefaultRealtimeUrl)).toString(); }
int AppConfiguration::checkConnectionPeriod() const { return _nullDefaulted("net/checkConnectionPeriod", 30000).toInt(); }
QString AppConfiguration::urlToCheckConnection() const { return _nullDefaulted("net/urlToCheckConnection", QLatin1String(kDefaultCheckUrl)).toString(); }

namespace {

// Files provisioned next to the settings file unless a setting names them.
QString provisionedFile(const QString& settingsFile, const char* name)
{
    if (settingsFile.isEmpty())
        return QString();
    return QFileInfo(settingsFile).path() + QStringLiteral("/certificates/") + QLatin1String(name);
}

} // namespace

QString AppConfiguration::restClientCertificate() const
{
    const QString path = _emptyAsAbsent("rest/clientCertificate");
    return path.isEmpty() ? provisionedFile(m_filePath, "hub_client.crt") : path;
}

QString AppConfiguration::restClientKey() const
{
    const QString path = _emptyAsAbsent("rest/clientKey");
    return path.isEmpty() ? provisionedFile(m_filePath, "hub_client.key") : path;
}

QString AppConfiguration::restClientKeyPassphrase() const { return _emptyAsAbsent("rest/clientKeyPassphrase"); }
QString AppConfiguration::restCaCertificates() const { return _emptyAsAbsent("rest/caCertificates"); }
QString AppConfiguration::restClientTokenKey() const { return _emptyAsAbsent("rest/clientTokenKey"); }

int AppConfiguration::restRequestTimeout() const
{
    const int value = _nullDefaulted("rest/requestTimeout", 30000).toInt();
    return value > 0 ? value : 30000;
}

int AppConfiguration::restTransferTimeout() const
{
    const int value = _nullDefaulted("rest/transferTimeout", 60000).toInt();
    return value > 0 ? value : 60000;
}

namespace {
// A list key: "a, b" or "a,b" as the settings file holds it; blanks and empty entries dropped.
QStringList listOf(const QVariant& value)
{
    QStringList items;
    for (const QString& item : value.toStringList()) {
        for (const QString& part : item.split(QLatin1Char(','))) {
            if (!part.trimmed().isEmpty())
                items.append(part.trimmed());
        }
    }
    return items;
}
} // namespace

QStringList AppConfiguration::rtcIceHosts() const { return listOf(_value("rtc/iceHosts")); }
QString AppConfiguration::rtcTurnUser() const { return _nullDefaulted("rtc/turnUser", QStringLiteral("stunturn")).toString(); }
QString AppConfiguration::rtcTurnPassword() const { return _emptyAsAbsent("rtc/turnPassword"); }
QString AppConfiguration::rtcTurnCaCertificates() const { return _emptyAsAbsent("rtc/turnCaCertificates"); }
QStringList AppConfiguration::rtcIceLocalAddresses() const { return listOf(_value("rtc/iceLocalAddresses")); }

QString AppConfiguration::proxyType() const { return _nullDefaulted("proxy/type", QStringLiteral("System")).toString(); }
QString AppConfiguration::proxyIp() const { return _nullDefaulted("proxy/ip", QString("")).toString(); }
QString AppConfiguration::proxyPort() const { return _nullDefaulted("proxy/port", QString("")).toString(); }
QString AppConfiguration::proxyUser() const { return _nullDefaulted("proxy/user", QString("")).toString(); }
QString AppConfiguration::proxyPassword() const { return _nullDefaulted("proxy/password", QString("")).toString(); }
QString AppConfiguration::proxyPac() const { return _nullDefaulted("proxy/pac", QString("")).toString(); }

QString AppConfiguration::audioInput() const { return _nullDefaulted("media/audioinput", QString("")).toString(); }
QString AppConfiguration::audioOutput() const { return _nullDefaulted("media/audiooutput", QString("")).toString(); }
QString AppConfiguration::videoInput() const { return _nullDefaulted("media/videoinput", QString("")).toString(); }
QString AppConfiguration::videoResolution() const { return _nullDefaulted("media/videoresolution", QString("")).toString(); }
int AppConfiguration::volume() const { return _nullDefaulted("volume/volume", 100).toInt(); }
int AppConfiguration::alertVolume() const { return _nullDefaulted("volume/alertvolume", 100).toInt(); }
bool AppConfiguration::mute() const { return _nullDefaulted("volume/mute", false).toBool(); }

bool AppConfiguration::customOpenGL() { return _writtenBackWhenAbsent("opengl/custom"); }
bool AppConfiguration::resourceMonitor() { return _writtenBackWhenAbsent("conf/resMonitor"); }
bool AppConfiguration::showCursor() { return _writtenBackWhenAbsent("conf/showCursor"); }
int AppConfiguration::smoothBackwardMatch() const { return _value("conf/smoothBackwardMatch", QStringLiteral("2")).toInt(); }
qreal AppConfiguration::smoothFactor() const { return _value("conf/smoothFactor", QStringLiteral("0.3")).toReal(); }
int AppConfiguration::smoothStretchSize() const { return _value("conf/smoothStretchSize", QStringLiteral("10")).toInt(); }

void AppConfiguration::setHubName(const QString& value) { _set("app/hubname", value); }
void AppConfiguration::setProxyType(const QString& value) { _set("proxy/type", value); }
void AppConfiguration::setProxyIp(const QString& value) { _set("proxy/ip", value); }
void AppConfiguration::setProxyPort(const QString& value) { _set("proxy/port", value); }
void AppConfiguration::setProxyUser(const QString& value) { _set("proxy/user", value); }
void AppConfiguration::setProxyPassword(const QString& value) { _set("proxy/password", value); }
void AppConfiguration::setProxyPac(const QString& value) { _set("proxy/pac", value); }
void AppConfiguration::setAudioInput(const QString& value) { _set("media/audioinput", value); }
void AppConfiguration::setAudioOutput(const QString& value) { _set("media/audiooutput", value); }
void AppConfiguration::setVideoInput(const QString& value) { _set("media/videoinput", value); }
void AppConfiguration::setVideoResolution(const QString& value) { _set("media/videoresolution", value); }
void AppConfiguration::setVolume(int value) { _set("volume/volume", value); }
void AppConfiguration::setAlertVolume(int value) { _set("volume/alertvolume", value); }
void AppConfiguration::setMute(bool value) { _set("volume/mute", value); }

int AppConfiguration::_getInternalProxyType() const
{
    static const struct {
        const char* name;
        int type;
    } kNames[] = { { "None", 0 }, { "HTTP", 1 }, { "SOCKS5", 2 }, { "System", 3 }, { "PAC", 4 } };

    const QString text = proxyType();
    for (const auto& entry : kNames) {
        if (text == QLatin1String(entry.name))
            return entry.type;
    }
    LOG_WARN << "Error converting string \"" << text << "\" from settings to ProxyType";
    return 0;
}
