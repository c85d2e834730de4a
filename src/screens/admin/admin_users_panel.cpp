#include "screens/admin/admin_users_panel.h"

#include "api/account_portal_client.h"
#include "api/http/http_error.h"
#include "screens/admin/admin_console.h"
#include "state/account_session.h"
#include "state/app_state.h"
#include "state/user_action.h"
#include "utils/log.h"
#include "utils/start_detached.h"

#include <QPointer>
#include <QQmlEngine>

namespace velmora {

QString roleLabel(const QString& role)
{
    if (role == QLatin1String("ADMIN"))
        return QStringLiteral("Admin");
    if (role == QLatin1String("SUPPORT"))
        return QStringLiteral("Support");
    return QStringLiteral("Client");
}

bool userFetchRetried(const std::exception& error)
{
    const auto* http = dynamic_cast<const http::HttpException*>(&error);
    if (!http)
        return false;
    using Kind = http::HttpErrorKind;
    switch (http->kind()) {
    case Kind::connectionError:
    case Kind::connectionTimeout:
    case Kind::receiveTimeout:
        return true;
    case Kind::badResponse:
        return http->statusCode() >= 500;
    default:
        return false;
    }
}

QString emailCheck(
    const QString& audience, const QString& recipient, const QString& subject, const QString& message)
{
    if (audience == QLatin1String("single") && recipient.trimmed().isEmpty())
        return QStringLiteral("Renseigne une adresse email.");
    if (subject.trimmed().isEmpty() || message.trimmed().isEmpty())
        return QStringLiteral("Objet et message requis.");
    return {};
}

QString emailSentText(qint64 recipients)
{
    return QStringLiteral("Email envoyé à ") + countLabel(recipients, QStringLiteral("destinataire")) +
        QStringLiteral(".");
}

struct UsersFlow {
    static QCoro::Task<void> load(QPointer<UsersPanelState> page, std::optional<QString> query)
    {
        const auto ticket = page->loads_.next();
        page->loading_ = true;
        page->errorText_.clear();
        emit page->changed();
        ProviderContainer* container = page->container();
        co_await portalTokenRead(*container);
        if (!page || !ticket.isLatest())
            co_return;
        bool ok = false;
        QList<AdminUserInfo> users;
        const auto token = container->read(portalTokenProvider);
        if (token.dataOrNull() && token.dataOrNull()->has_value()) {
            const auto portal = container->read(accountPortalClientProvider);
            for (int attempt = 0; attempt < 2 && !ok; ++attempt) {
                bool retry = false;
                try {
                    users = co_await portal->getUsers(query);
                    ok = true;
                } catch (const std::exception& error) {
                    qCWarning(lcUi) << "users load failed:" << error.what();
                    retry = attempt == 0 && userFetchRetried(error);
                }
                if (!retry)
                    break;
                co_await pauseFor(400);
                if (!page || !ticket.isLatest())
                    co_return;
            }
        }
        if (!page || !ticket.isLatest())
            co_return;
        if (ok)
            page->users_.setRecords(users);
        else
            page->errorText_ = QStringLiteral("Impossible de charger les utilisateurs. Réessaie.");
        page->loading_ = false;
        emit page->changed();
    }

    static QCoro::Task<void> reset(QPointer<UsersPanelState> page, AdminUserInfo user)
    {
        page->busyUser_ = user.id;
        emit page->changed();
        const auto portal = page->container()->read(accountPortalClientProvider);
        try {
            co_await portal->resetUserPassword(user.id);
            if (page)
                postSnackBar(page, QStringLiteral("Email de réinitialisation envoyé à %1.").arg(user.email));
        } catch (const std::exception& error) {
            qCWarning(lcUi) << "password reset failed:" << error.what();
            if (page)
                postSnackBar(page, QStringLiteral("Échec de la réinitialisation."));
        }
        if (page) {
            page->busyUser_.clear();
            emit page->changed();
        }
    }

    static QCoro::Task<void> role(
        QPointer<UsersPanelState> page, AdminUserInfo user, QString role, QString query)
    {
        page->busyUser_ = user.id;
        emit page->changed();
        const auto portal = page->container()->read(accountPortalClientProvider);
        QString failure;
        try {
            co_await portal->changeUserRole(user.id, role);
        } catch (const std::exception& error) {
            qCWarning(lcUi) << "role change failed:" << error.what();
            failure = failureText(error);
        }
        if (!page)
            co_return;
        if (failure.isEmpty()) {
            const std::optional<QString> again =
                query.isEmpty() ? std::nullopt : std::optional<QString>(query);
            co_await load(page, again);
            if (!page)
                co_return;
            postSnackBar(page, QStringLiteral("%1 est maintenant %2.").arg(user.email, roleLabel(role)));
        } else {
            postSnackBar(page, failure);
        }
        page->busyUser_.clear();
        emit page->changed();
    }

    static QCoro::Task<void> send(QPointer<SendEmailPanelState> page, QString audience, QString recipient,
        QString subject, QString message)
    {
        page->sending_ = true;
        page->errorText_.clear();
        emit page->changed();
        const auto portal = page->container()->read(accountPortalClientProvider);
        const std::optional<QString> address =
            audience == QLatin1String("single") ? std::optional<QString>(recipient.trimmed()) : std::nullopt;
        try {
            const qint64 count =
                co_await portal->sendEmail(audience, address, message.trimmed(), subject.trimmed());
            if (page) {
                postSnackBar(page, emailSentText(count));
                emit page->sent();
            }
        } catch (const std::exception& error) {
            qCWarning(lcUi) << "e-mail send failed:" << error.what();
            if (page)
                page->errorText_ = failureText(error);
        }
        if (page) {
            page->sending_ = false;
            emit page->changed();
        }
    }
};

UsersPanelState::UsersPanelState(QObject* parent)
    : ScreenState(parent)
    , users_([](const AdminUserInfo& user) { return user.id; })
{ }

void UsersPanelState::started()
{
    startDetached(UsersFlow::load(this, std::nullopt), lcUi());
}

void UsersPanelState::search(const QString& query)
{
    if (!container())
        return;
    // Sent as typed, blanks included; an empty field asks for everyone.
    startDetached(
        UsersFlow::load(this, query.isEmpty() ? std::nullopt : std::optional<QString>(query)), lcUi());
}

void UsersPanelState::resetPassword(int row)
{
    if (container() && row >= 0 && row < users_.count())
        startDetached(UsersFlow::reset(this, users_.at(row)), lcUi());
}

void UsersPanelState::changeRole(const QString& userId, const QString& role, const QString& query)
{
    const int row = users_.indexOf(userId);
    if (!container() || !busyUser_.isEmpty() || row < 0)
        return;
    const AdminUserInfo user = users_.at(row);
    if (role.isEmpty() || role == user.role)
        return;
    startDetached(UsersFlow::role(this, user, role, query), lcUi());
}

SendEmailPanelState::SendEmailPanelState(QObject* parent)
    : ScreenState(parent)
{ }

void SendEmailPanelState::send(
    const QString& audience, const QString& recipient, const QString& subject, const QString& message)
{
    if (sending_ || !container())
        return;
    const QString problem = emailCheck(audience, recipient, subject, message);
    if (!problem.isEmpty()) {
        errorText_ = problem;
        emit changed();
        return;
    }
    startDetached(UsersFlow::send(this, audience, recipient, subject, message), lcUi());
}

} // namespace velmora
