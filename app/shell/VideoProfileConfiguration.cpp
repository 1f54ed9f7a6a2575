#include "app/shell/VideoProfileConfiguration.h"

VideoProfileConfiguration::VideoProfileConfiguration(const QString& fileName, QObject* parent)
    : QObject(parent)
    , m_settings(fileName, QSettings::IniFormat)
{
}

QVariant VideoProfileConfiguration::_get(const char* key, const QVariant& defaultValue)
{
    const QString name = QLatin1String(key);
    if (!m_settings.contains(name)) {
        m_settings.setValue(name, defaultValue);
        m_settings.sync();
        return defaultValue;
    }
    return m_settings.value(name);
}

void VideoProfileConfiguration::_set(const char* key, const QVariant& value)
{
    m_settings.setValue(QLatin1String(key), value);
    m_settings.sync();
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
