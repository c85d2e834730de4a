/*
 * Builds the account menu's rows and carries out the one chosen. Two watched providers feed it:
 * the current user gives the address and role, the selected profile tells whether it is the master
 * one. Each change is stored in a member and announced with changed(), which also rebuilds the
 * rows through accountMenuEntries(). The value strings made there come back through choose(), so
 * both places must keep the same spelling.
 */
#include "screens/account/account_menu.h"

#include "state/account_session.h"
#include "state/app_state.h"
#include "utils/log.h"
#include "utils/start_detached.h"

#include <QPointer>

namespace velmora {

// A master profile with the role "ADMIN" gets seven entries: switch_profile, manage_profiles,
// request, account, invoices, admin, logout. Without either, only switch_profile, request and
// logout remain.
QList<AccountMenuEntry> accountMenuEntries(bool masterProfile, const std::optional<QString>& role)
{
    using Tone = AccountMenuEntry::Tone;
    QList<AccountMenuEntry> entries;
    entries.append({"switch_profile", "Changer de profil", "switch_account"});
    if (masterProfile)
        entries.append({"manage_profiles", "Gérer les profils", "manage_accounts"});
    entries.append({"request", "Demander un contenu", "playlist_add"});
    if (masterProfile) {
        entries.append({"account", "Mon compte", "manage_accounts"});
        entries.append({"invoices", "Mes factures", "receipt"});
    }
    if (role && *role == QLatin1String("ADMIN"))
        entries.append({"admin", "Administration", "admin_panel_settings", Tone::Gold});
    entries.append({"logout", "Déconnexion", "logout", Tone::Red, true});
    return entries;
}

AccountMenuState::AccountMenuState(QObject* parent)
    : ScreenState(parent)
{
    // A new token or profile keeps the open menu's entries and focus.
    connect(this, &AccountMenuState::changed, this, &AccountMenuState::showRows);
    // Fills the menu before started() has set up its watches: with master_ false and no role, it
    // holds the three unconditional entries.
    showRows();
}

void AccountMenuState::showRows()
{
    QList<AccountMenuItem> rows;
    for (const AccountMenuEntry& entry : accountMenuEntries(master_, role_)) {
        const char* tone = entry.tone == AccountMenuEntry::Tone::Gold ? "gold"
            : entry.tone == AccountMenuEntry::Tone::Red               ? "red"
                                                                      : "normal";
        rows.append({entry.value, entry.label, entry.icon, QString::fromLatin1(tone), entry.dividerBefore});
    }
    entries_.setRecords(rows);
}

void AccountMenuState::started()
{
    watch(currentUserProvider, [this](const std::optional<DecodedToken>& user) {
        // No user, or a token without an address, gives an empty string; a missing user also
        // clears the role, which removes the administration entry.
        email_ = user && user->email ? *user->email : QString();
        role_ = user ? user->role : std::nullopt;
        emit changed();
    });
    watch(selectedProfileProvider, [this](const std::optional<Profile>& profile) {
        master_ = profile && profile->isMaster;
        emit changed();
    });
}

void AccountMenuState::choose(const QString& value)
{
    if (!container())
        return;
    if (value == QLatin1String("switch_profile")) {
        // The selection is cleared first, so "/profiles" opens with no profile chosen.
        container()->set(selectedProfileProvider, std::nullopt);
        navigation().go(QStringLiteral("/profiles"));
    } else if (value == QLatin1String("manage_profiles")) {
        navigation().push(QStringLiteral("/profiles?manage=1"));
    } else if (value == QLatin1String("request")) {
        navigation().push(QStringLiteral("/content-request"));
    } else if (value == QLatin1String("account")) {
        navigation().push(QStringLiteral("/account"));
    } else if (value == QLatin1String("invoices")) {
        navigation().push(QStringLiteral("/invoices"));
    } else if (value == QLatin1String("admin")) {
        navigation().push(QStringLiteral("/admin"));
    } else if (value == QLatin1String("logout")) {
        startDetached(signOutToLogin(*container(), this), lcSession());
    }
}

} // namespace velmora
