#pragma once
#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace velmora {

class JsonObject;

// dd/MM/yyyy of the day in the zone the time carries (records hold local time).
QString accountDateLabel(const QDateTime& time);

// The signed-in portal account.
class AccountInfo {
    Q_GADGET
    QML_VALUE_TYPE(accountInfo)
    Q_PROPERTY(QString email MEMBER email CONSTANT)

public:
    QString email;

    bool operator==(const AccountInfo&) const = default;

    static AccountInfo fromJson(const JsonObject& json);
};

// One invoice of the account, with its display labels.
class InvoiceInfo {
    Q_GADGET
    QML_VALUE_TYPE(invoiceInfo)
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(qint64 invoiceNumber MEMBER invoiceNumber CONSTANT)
    Q_PROPERTY(QString planName MEMBER planName CONSTANT)
    Q_PROPERTY(qint64 amountCents MEMBER amountCents CONSTANT)
    Q_PROPERTY(QString currency MEMBER currency CONSTANT)
    Q_PROPERTY(QDateTime issuedAt MEMBER issuedAt CONSTANT)
    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(QString amountLabel READ amountLabel CONSTANT)

public:
    QString id;
    qint64 invoiceNumber = 0;
    QString planName;
    qint64 amountCents = 0;
    QString currency;
    QDateTime issuedAt; // in the zone its text carries

    // "FA-000042": the number on at least six digits.
    QString label() const;
    // "9.99 EUR": the amount in units, two decimals, a point, a space, the currency.
    QString amountLabel() const;

    bool operator==(const InvoiceInfo&) const = default;

    static InvoiceInfo fromJson(const JsonObject& json);
};

// A portal user as administrators list it.
class AdminUserInfo {
    Q_GADGET
    QML_VALUE_TYPE(adminUserInfo)
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString email MEMBER email CONSTANT)
    Q_PROPERTY(QString role MEMBER role CONSTANT)

public:
    QString id;
    QString email;
    QString role; // "ADMIN", "SUPPORT", anything else is a client

    bool operator==(const AdminUserInfo&) const = default;

    static AdminUserInfo fromJson(const JsonObject& json);
};

// One entry of the account button's menu.
class AccountMenuItem {
    Q_GADGET
    QML_VALUE_TYPE(accountMenuItem)
    Q_PROPERTY(QString value MEMBER value CONSTANT)
    Q_PROPERTY(QString label MEMBER label CONSTANT)
    Q_PROPERTY(QString icon MEMBER icon CONSTANT)
    Q_PROPERTY(QString tone MEMBER tone CONSTANT)
    Q_PROPERTY(bool dividerBefore MEMBER dividerBefore CONSTANT)

public:
    QString value; // what it runs, and its id
    QString label;
    QString icon;
    QString tone; // "normal", "gold" or "red"
    bool dividerBefore = false;

    bool operator==(const AccountMenuItem&) const = default;
};

} // namespace velmora
