#pragma once
// The account button's menu: the signed-in address, then the account actions
// the chosen profile and the catalog role allow.
#include "state/screen_state.h"

#include <QList>
#include <QString>
#include <QVariantList>

#include <optional>

namespace velmora {

struct AccountMenuEntry {
    enum class Tone { Normal, Gold, Red };
    QString value; // "switch_profile", "manage_profiles", …, "logout"
    QString label;
    QString icon;
    Tone tone = Tone::Normal;
    bool dividerBefore = false;

    bool operator==(const AccountMenuEntry&) const = default;
};

// The selectable entries, in order: the master profile gets the profile
// management and the account pages, a catalog role of exactly "ADMIN" gets
// the administration.
QList<AccountMenuEntry> accountMenuEntries(bool masterProfile, const std::optional<QString>& role);

class AccountMenuState : public velmora::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString email READ email NOTIFY changed)
    // [{value, label, icon, tone ("normal", "gold", "red"), dividerBefore}]
    Q_PROPERTY(QVariantList entries READ entries NOTIFY changed)

public:
    explicit AccountMenuState(QObject* parent = nullptr);

    QString email() const { return email_; }
    QVariantList entries() const;

    // Runs the entry of that value; any other value does nothing.
    Q_INVOKABLE void choose(const QString& value);

signals:
    void changed();

protected:
    void started() override;

private:
    QString email_;
    std::optional<QString> role_;
    bool master_ = false;
};

} // namespace velmora
