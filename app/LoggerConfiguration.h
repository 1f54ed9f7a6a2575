#pragma once

#include <QJsonObject>
#include <QString>

class Settings;

// Configuration of the QML logger, kept in the group "HubLogger" of the native settings store
// and published to QML as LOGGER_CONFIG.
namespace LoggerConfiguration {

// Writes the values every start enforces and builds the configuration object from the store.
QJsonObject initialize(Settings& settings);

// {a, d, l, i, w, e} of the sub-group name of "HubLogger"; empty for an empty name.
QJsonObject readLoggerGroup(const QString& name);

// The configured sub-groups ("all") keyed by name.
QJsonObject readLoggerConfig();

} // namespace LoggerConfiguration
