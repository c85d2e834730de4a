#pragma once

// Reads the e-mail and role claims of the catalog session token. The token is
// only read, never verified: the server stays the authority.

#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace velmora {

class DecodedToken {
    Q_GADGET
    QML_VALUE_TYPE(decodedToken)
    Q_PROPERTY(QVariant email READ emailValue)
    Q_PROPERTY(QVariant role READ roleValue)
    Q_PROPERTY(bool isAdmin READ isAdmin)

public:
    DecodedToken() = default;
    DecodedToken(std::optional<QString> email, std::optional<QString> role)
        : email(std::move(email))
        , role(std::move(role))
    { }

    // The one value of a token that could not be read: no e-mail, no role.
    static const DecodedToken& empty();

    std::optional<QString> email;
    std::optional<QString> role;

    bool isAdmin() const { return role && *role == QLatin1String("ADMIN"); }

    QVariant emailValue() const { return email ? QVariant(*email) : QVariant(); }
    QVariant roleValue() const { return role ? QVariant(*role) : QVariant(); }

    bool operator==(const DecodedToken&) const = default;
};

// Never fails: a malformed token gives DecodedToken::empty().
DecodedToken decodeJwt(const QString& token);

} // namespace velmora
