#include "models/account_models.h"

#include "models/number_labels.h"
#include "utils/json_reader.h"

namespace velmora {

QString accountDateLabel(const QDateTime& time)
{
    // date() reads the day in the zone the time carries (local for records).
    return time.isValid() ? time.date().toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

AccountInfo AccountInfo::fromJson(const JsonObject& json)
{
    AccountInfo account;
    account.email = json.requiredString("email");
    json.validateRequired("role", JsonType::Text);
    return account;
}

QString InvoiceInfo::label() const
{
    return QStringLiteral("FA-") + zeroPadded(invoiceNumber, 6);
}

QString InvoiceInfo::amountLabel() const
{
    // Whole cents in integer arithmetic: exact for every amount, and the same
    // text as dividing by 100 and rounding to two decimals.
    const quint64 magnitude = amountCents < 0 ? quint64(0) - quint64(amountCents) : quint64(amountCents);
    QString text = amountCents < 0 ? QStringLiteral("-") : QString();
    text += QString::number(magnitude / 100) + QLatin1Char('.') + zeroPadded(qint64(magnitude % 100), 2);
    return text + QLatin1Char(' ') + currency;
}

InvoiceInfo InvoiceInfo::fromJson(const JsonObject& json)
{
    InvoiceInfo invoice;
    invoice.id = json.requiredString("id");
    invoice.invoiceNumber = json.requiredInt("invoiceNumber");
    invoice.planName = json.requiredString("planName");
    invoice.amountCents = json.requiredInt("amountCents");
    invoice.currency = json.requiredString("currency");
    invoice.issuedAt = json.requiredDateTime("issuedAt", DateZone::AsWritten);
    return invoice;
}

AdminUserInfo AdminUserInfo::fromJson(const JsonObject& json)
{
    AdminUserInfo user;
    user.id = json.requiredString("id");
    user.email = json.requiredString("email");
    user.role = json.requiredString("role");
    json.validateOptional("emailVerified", JsonType::Flag);
    return user;
}

} // namespace velmora
