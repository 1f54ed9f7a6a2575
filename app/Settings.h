#pragma once

#include <QSettings>
#include <QString>
#include <QVariant>

// The per-user native settings store of the organisation and application, which announces every
// write it makes.
class Settings : public QSettings
{
    Q_OBJECT

public:
    explicit Settings(QObject* parent = nullptr);

    Q_INVOKABLE void setValue(const QString& key, const QVariant& value);
    Q_INVOKABLE void setValueIfNotSet(const QString& key, const QVariant& value);
    Q_INVOKABLE QVariant value(const QString& key, const QVariant& defaultValue) const;
    Q_INVOKABLE QVariant value(const QString& key) const;
    Q_INVOKABLE bool boolValue(const QString& key, bool defaultValue) const;
    Q_INVOKABLE bool boolValue(const QString& key) const;
    // Writes each default the store does not hold yet.
    Q_INVOKABLE void initToDefaults();
    Q_INVOKABLE bool isEmpty(const QString& key) const;

signals:
    void settingChanged(QString key);
};
