#pragma once
// The account button's menu: the signed-in address, then the account actions
// the chosen profile and the catalog role allow.
#include "models/account_models.h"
#include "state/record_list_model.h"
#include "state/screen_state.h"

#include <QList>
#include <QString>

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
    Q_PROPERTY(RecordListModel* entries READ entries CONSTANT)

public:
    explicit AccountMenuState(QObject* parent = nullptr);

    QString email() const { return email_; }
    RecordListModel* entries() { return &entries_; }

    // Runs the entry of that value; any other value does nothing.
    Q_INVOKABLE void choose(const QString& value);

signals:
    void changed();

protected:
    void started() override;

private:
    void showRows();

    ListModelOf<AccountMenuItem> entries_{[](const AccountMenuItem& e) { return e.value; }};
    QString email_;
    std::optional<QString> role_;
    bool master_ = false;
};

} // namespace velmora
