#include "screens/account/account_screen.h"

#include "api/account_portal_client.h"
#include "state/account_session.h"
#include "state/app_state.h"
#include "utils/log.h"
#include "utils/start_detached.h"

#include <QPointer>

namespace velmora {

QString accountDateLabel(const QDateTime& time)
{
    // date() reads the day in the zone the time carries (local for records).
    return time.isValid() ? time.date().toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

struct AccountLoad {
    static QCoro::Task<void> run(ProviderContainer* container, QPointer<AccountState> page)
    {
        co_await portalTokenRead(*container);
        if (!page)
            co_return; // closed during the wait: nothing is loaded
        const auto client = container->read(accountPortalClientProvider);
        try {
            const AccountInfo account = co_await client->getAccount();
            if (!page)
                co_return;
            page->email_ = account.email;
            page->hasAccount_ = true;
        } catch (const std::exception& error) {
            qCWarning(lcUi) << "account load failed:" << error.what();
            if (!page)
                co_return;
            page->errorText_ = QStringLiteral("Impossible de charger ton compte.");
        }
        page->loading_ = false;
        emit page->changed();
    }
};

AccountState::AccountState(QObject* parent)
    : ScreenState(parent)
{ }

void AccountState::started()
{
    startDetached(AccountLoad::run(container(), this), lcUi());
}

void AccountState::logout()
{
    if (container())
        startDetached(signOutToLogin(*container(), this), lcSession());
}

void AccountState::back()
{
    if (!navigation().pop())
        navigation().go(QStringLiteral("/"));
}

} // namespace velmora
