#include "app/Settings.h"

namespace {

// What a new store starts with. "testproperty" marks a store whose defaults have been written;
// it is the only default so far, and it is never changed afterwards.
const struct {
    const char* key;
    bool value;
} kDefaults[] = { { "testproperty", true } };

} // namespace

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
    for (const auto& entry : kDefaults)
        setValueIfNotSet(QLatin1String(entry.key), entry.value);
}

bool Settings::isEmpty(const QString& key) const
{
    // Compared as text: a stored false or 0 is a value, not an empty one.
    const QVariant stored = value(key, QString(""));
    return stored.canConvert<QString>() && stored.toString().isEmpty();
}
