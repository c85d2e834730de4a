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

UsersPanelState::UsersPanelState(QObject* parent)
    : ScreenState(parent)
    , users_([](const AdminUserInfo& user) { return user.id; })
{ }

void UsersPanelState::started()
{
    load(std::nullopt);
}

void UsersPanelState::search(const QString& query)
{
    // Sent as typed, blanks included; an empty field asks for everyone.
    load(query.isEmpty() ? std::nullopt : std::optional<QString>(query));
}

void UsersPanelState::load(std::optional<QString> query)
{
    ProviderContainer* c = container();
    if (!c)
        return;
    users_.load(
        [c, query](LatestRequest::Ticket ticket) -> QCoro::Task<QList<AdminUserInfo>> {
            const auto token = c->read(portalTokenProvider);
            if (!token.dataOrNull() || !token.dataOrNull()->has_value())
                throw std::runtime_error("no portal token");
            const auto portal = c->read(accountPortalClientProvider);
            try {
                co_return co_await portal->getUsers(query);
            } catch (const std::exception& error) {
                if (!userFetchRetried(error))
                    throw;
                qCWarning(lcUi) << "users load failed, asked again:" << error.what();
            }
            co_await pauseFor(400);
            if (!ticket.isLatest())
                co_return {};
            co_return co_await portal->getUsers(query);
        },
        {.before = [c] { return portalTokenRead(*c); },
            .failureText = QStringLiteral("Impossible de charger les utilisateurs. Réessaie.")});
}

void UsersPanelState::resetPassword(int row)
{
    if (container() && row >= 0 && row < users_.model().count())
        startDetached(sendReset(this, users_.model().at(row)), lcUi());
}

void UsersPanelState::changeRole(const QString& userId, const QString& role, const QString& query)
{
    const int row = users_.model().indexOf(userId);
    if (!container() || !busyUser_.isEmpty() || row < 0)
        return;
    const AdminUserInfo user = users_.model().at(row);
    if (role.isEmpty() || role == user.role)
        return;
    startDetached(sendRole(this, user, role, query), lcUi());
}

QCoro::Task<> UsersPanelState::sendReset(QPointer<UsersPanelState> page, AdminUserInfo user)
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

QCoro::Task<> UsersPanelState::sendRole(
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
        const std::optional<QString> again = query.isEmpty() ? std::nullopt : std::optional<QString>(query);
        page->load(again);
        postSnackBar(page, QStringLiteral("%1 est maintenant %2.").arg(user.email, velmora::roleLabel(role)));
    } else {
        postSnackBar(page, failure);
    }
    page->busyUser_.clear();
    emit page->changed();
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
    startDetached(sendMail(this, audience, recipient, subject, message), lcUi());
}

QCoro::Task<> SendEmailPanelState::sendMail(
    QPointer<SendEmailPanelState> page, QString audience, QString recipient, QString subject, QString message)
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

} // namespace velmora
