#include "app/LoggerConfiguration.h"

#include "app/Settings.h"

#include <QStringList>

namespace LoggerConfiguration {

namespace {
const char kGroup[] = "HubLogger";
}

QJsonObject readLoggerGroup(const QString& name)
{
    QJsonObject group;
    if (name.isEmpty())
        return group;
    Settings settings;
    settings.beginGroup(QLatin1String(kGroup));
    for (const char* level : { "a", "d", "l", "i", "w", "e" })
        group.insert(QLatin1String(level), settings.boolValue(name + QLatin1Char('/') + QLatin1String(level), false));
    settings.endGroup();
    return group;
}

QJsonObject readLoggerConfig()
{
    QJsonObject config;
    for (const QString& name : QStringList { QStringLiteral("all") }) {
        const QJsonObject group = readLoggerGroup(name);
        if (!group.isEmpty())
            config.insert(name, group);
    }
    return config;
}

QJsonObject initialize(Settings& settings)
{
    settings.beginGroup(QLatin1String(kGroup));
    settings.setValue(QStringLiteral("enable"), true);
    settings.setValue(QStringLiteral("showObjects"), false);
    settings.setValue(QStringLiteral("asJSON"), false);
    settings.setValue(QStringLiteral("all/a"), true);

    QJsonObject config;
    config.insert(QStringLiteral("enable"), true);
    config.insert(QStringLiteral("showObjects"), settings.boolValue(QStringLiteral("showObjects"), false));
    config.insert(QStringLiteral("asJSON"), settings.boolValue(QStringLiteral("asJSON"), false));
    settings.endGroup();

    const QJsonObject groups = readLoggerConfig();
    for (auto it = groups.begin(); it != groups.end(); ++it)
        config.insert(it.key(), it.value());
    return config;
}

} // namespace LoggerConfiguration
