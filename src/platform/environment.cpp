/*
 * Reads environment variables, with the application-data folder taken through a lookup the caller
 * can replace.
 */
#include "platform/environment.h"

#include <QDir>
#include <QtGlobal>

namespace velmora::platform {

QString systemEnvironment(const QString& name)
{
    return qEnvironmentVariable(name.toLocal8Bit().constData());
}

QString appDataFolder(const EnvironmentLookup& lookup)
{
    // An empty lookup counts as an unset variable.
    const QString value = lookup ? lookup(QStringLiteral("APPDATA")) : QString();
    return value.isEmpty() ? QString() : QDir::fromNativeSeparators(value);
}

} // namespace velmora::platform
