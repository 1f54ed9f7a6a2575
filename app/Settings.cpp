#include "app/Settings.h"

Settings::Settings(QObject* parent)
    : QSettings(parent)
{
}

void Settings::setValue(const QString& key, const QVariant& value)
{
    QSettings::setValue(key, value);
    emit settingChanged(key);
}

void Settings::setValueIfNotSet(const QString& key, const QVariant& value)
{
    if (!contains(key))
        setValue(key, value);
}

QVariant Settings::value(const QString& key, const QVariant& defaultValue) const
{
    return QSettings::value(key, defaultValue);
}

QVariant Settings::value(const QString& key) const
{
    return QSettings::value(key, QVariant());
}

bool Settings::boolValue(const QString& key, bool defaultValue) const
{
    return value(key, defaultValue).toBool();
}

bool Settings::boolValue(const QString& key) const
{
    return boolValue(key, false);
}

void Settings::initToDefaults()
{
    setValueIfNotSet(QStringLiteral("testproperty"), true);
}

bool Settings::isEmpty(const QString& key) const
{
    // Compared as text: a stored false or 0 is a value, not an empty one.
    const QVariant stored = value(key, QString(""));
    return stored.canConvert<QString>() && stored.toString().isEmpty();
}
