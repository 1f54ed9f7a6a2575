#include "app/shell/VideoProfileConfiguration.h"

#include "app/Logging.h"

VideoProfileConfiguration::VideoProfileConfiguration(const QString& fileName, QObject* parent)
    : QObject(parent)
    , m_file(fileName)
    , m_settings(m_file.settings())
{
    reportFileState();
}

void VideoProfileConfiguration::reportFileState() const
{
    const QString fileName = m_file.path();
    switch (m_file.state()) {
    case PrivateSettingsFile::State::Ready:
        break;
    case PrivateSettingsFile::State::FormatError:
        LOG_WARN << "The graphics settings file" << fileName << "has lines that cannot be read; the file as it was is kept in"
                 << m_file.copyPath();
        break;
    case PrivateSettingsFile::State::Unreadable:
        LOG_WARN << "Cannot read the graphics settings file" << fileName << "- the defaults are used and the file is left as it is";
        break;
    case PrivateSettingsFile::State::SymbolicLink:
    case PrivateSettingsFile::State::Unusable:
        LOG_WARN << "The graphics settings file" << fileName << "is not a regular file of its own (a symbolic link or"
                 << "another kind of entry); it is neither read nor written, and the defaults are used";
        break;
    }
}

void VideoProfileConfiguration::_sync()
{
    m_file.sync();
}

QVariant VideoProfileConfiguration::_get(const char* key, const QVariant& defaultValue)
{
    const QString name = QLatin1String(key);
    if (!m_settings.contains(name)) {
        m_settings.setValue(name, defaultValue);
        _sync();
        return defaultValue;
    }
    return m_settings.value(name);
}

void VideoProfileConfiguration::_set(const char* key, const QVariant& value)
{
    m_settings.setValue(QLatin1String(key), value);
    _sync();
}

int VideoProfileConfiguration::alphaColorBuffer() { return _get("opengl/alphacolorbuffer", 8).toInt(); }
int VideoProfileConfiguration::colorBuffer() { return _get("opengl/colorbuffer", 8).toInt(); }
int VideoProfileConfiguration::depthBuffer() { return _get("opengl/depthbuffer", 8).toInt(); }
int VideoProfileConfiguration::stencilBuffer() { return _get("opengl/stencilbuffer", 16).toInt(); }
int VideoProfileConfiguration::samples() { return _get("opengl/samples", 2).toInt(); }
int VideoProfileConfiguration::swapInterval() { return _get("opengl/swapinterval", 0).toInt(); }
int VideoProfileConfiguration::swapBehavior() { return _get("opengl/swapbehavior", 0).toInt(); }
bool VideoProfileConfiguration::coreProfile() { return _get("opengl/coreprofile", false).toBool(); }
bool VideoProfileConfiguration::desktopGL() { return _get("coreapp/desktopgl", true).toBool(); }
bool VideoProfileConfiguration::highDpiScaling() { return _get("coreapp/highdpiscaling", false).toBool(); }
bool VideoProfileConfiguration::compressHighFrequencyEvents() { return _get("coreapp/compressHighFrequencyEvents", false).toBool(); }

void VideoProfileConfiguration::setAlphaColorBuffer(int value) { _set("opengl/alphacolorbuffer", value); }
void VideoProfileConfiguration::setColorBuffer(int value) { _set("opengl/colorbuffer", value); }
void VideoProfileConfiguration::setDepthBuffer(int value) { _set("opengl/depthbuffer", value); }
void VideoProfileConfiguration::setStencilBuffer(int value) { _set("opengl/stencilbuffer", value); }
void VideoProfileConfiguration::setSamples(int value) { _set("opengl/samples", value); }
void VideoProfileConfiguration::setSwapInterval(int value) { _set("opengl/swapinterval", value); }
void VideoProfileConfiguration::setSwapBehavior(int value) { _set("opengl/swapbehavior", value); }
void VideoProfileConfiguration::setCoreProfile(bool value) { _set("opengl/coreprofile", value); }
void VideoProfileConfiguration::setMajorVersion(int value) { _set("opengl/majorversion", value); }
void VideoProfileConfiguration::setMinorVersion(int value) { _set("opengl/minorversion", value); }
void VideoProfileConfiguration::setDesktopGL(bool value) { _set("coreapp/desktopgl", value); }
void VideoProfileConfiguration::setHighDpiScaling(bool value) { _set("coreapp/highdpiscaling", value); }
void VideoProfileConfiguration::setCompressHighFrequencyEvents(bool value) { _set("coreapp/compressHighFrequencyEvents", value); }
