#pragma once
#include <QString>

#include <functional>

namespace velmora::platform {

// Reads one environment variable; empty when it is not set. Tests pass their own.
using EnvironmentLookup = std::function<QString(const QString& name)>;

QString systemEnvironment(const QString& name);

// The user's application-data folder (APPDATA), in Qt's separators; empty when unset.
QString appDataFolder(const EnvironmentLookup& lookup = systemEnvironment);

} // namespace velmora::platform
