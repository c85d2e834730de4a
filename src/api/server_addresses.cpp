#include "api/server_addresses.h"

#include <QRegularExpression>

namespace velmora {
namespace {

QString configured(const char* variable, const char* builtIn)
{
    QString address = qEnvironmentVariable(variable);
    if (address.isEmpty())
        address = QString::fromUtf8(builtIn);
    static const QRegularExpression trailingSlashes(QStringLiteral("/+$"));
    return address.remove(trailingSlashes);
}

} // namespace

QString catalogBaseUrl()
{
    return configured("VELMORA_CATALOG_URL", VELMORA_CATALOG_URL);
}

QString portalBaseUrl()
{
    return configured("VELMORA_PORTAL_URL", VELMORA_PORTAL_URL);
}

} // namespace velmora
