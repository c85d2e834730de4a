/*
 * Drives two admin panels: the user list with its password and role actions, and the email form.
 * The list is loaded with the portal token and may be asked for a second time after a passing
 * error; a role change reloads it. Each panel runs one action at a time and ignores further
 * requests meanwhile. The checks and texts are free functions used by both classes.
 */
#include "screens/admin/admin_users_panel.h"

#include "api/account_portal_client.h"
#include "api/http/http_error.h"
#include "screens/admin/admin_console.h"
#include "state/account_session.h"
#include "state/app_state.h"
#include "utils/log.h"

namespace velmora {

QString roleLabel(const QString& role)
{
    if (role == QLatin1String("ADMIN"))
        return QStringLiteral("Admin");
    if (role == QLatin1String("SUPPORT"))
        return QStringLiteral("Support");
    // Every other role, including an empty one, is shown as a client.
    return QStringLiteral("Client");
}

// Tells whether a failed user request deserves a second try: a lost connection, a timeout or a
// server error may pass, whereas a refused request would be refused again. Errors that are not
// HTTP exceptions are not retried.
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
        // A 503 is tried again, a 404 is not.
        return http->statusCode() >= 500;
    default:
        return false;
    }
}

QString emailCheck(
    const QString& audience, const QString& recipient, const QString& subject, const QString& message)
{
    // The address is checked first, so its message wins when the subject is missing too. Blanks
    // count as empty, and an empty result means the form can be sent.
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
{
    connect(&userAction_, &UserAction::busyChanged, this, [this] {
        // Also reached when an action starts, hence the test; the id is cleared before changed()
        // so readers do not see a stale one.
        if (!userAction_.busy())
            busyUser_.clear();
        emit changed();
    });
}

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
            // Thrown outside the try block below, so a missing token fails the load at once
            // without a second attempt.
            if (!token.dataOrNull() || !token.dataOrNull()->has_value())
                throw std::runtime_error("no portal token");
            const auto portal = c->read(accountPortalClientProvider);
            try {
                co_return co_await portal->getUsers(query);
            } catch (const std::exception& error) {
                // Rethrown as it is, so the load fails with the original error.
                if (!userFetchRetried(error))
                    throw;
                qCWarning(lcUi) << "users load failed, asked again:" << error.what();
            }
            // The wait and the second request stand after the handler because C++ does not allow
            // co_await inside a catch block.
            co_await pauseFor(400);
            // A newer search may have started during the pause; the older one then ends without
            // asking again.
            if (!ticket.isLatest())
                co_return {};
            co_return co_await portal->getUsers(query);
        },
        {.before = [c] { return portalTokenRead(*c); },
            .failureText = QStringLiteral("Impossible de charger les utilisateurs. Réessaie.")});
}

// Shared gate of both row actions. It returns a copy of the user, or nothing when the id is not
// listed or an action on any user is still running.
std::optional<AdminUserInfo> UsersPanelState::userToActOn(const QString& userId) const
{
    const int row = users_.model().indexOf(userId);
    if (!container() || userAction_.busy() || row < 0)
        return std::nullopt;
    return users_.model().at(row);
}

void UsersPanelState::resetPassword(const QString& userId)
{
    const std::optional<AdminUserInfo> user = userToActOn(userId);
    if (!user)
        return;
    const auto portal = container()->read(accountPortalClientProvider);
    busyUser_ = user->id;
    userAction_.run([portal, id = user->id] { return portal->resetUserPassword(id); },
        {.successText = QStringLiteral("Email de réinitialisation envoyé à %1.").arg(user->email),
            .failureText = QStringLiteral("Échec de la réinitialisation.")});
}

void UsersPanelState::changeRole(const QString& userId, const QString& role, const QString& query)
{
    const std::optional<AdminUserInfo> user = userToActOn(userId);
    // Choosing the role the user already has sends nothing.
    if (!user || role.isEmpty() || role == user->role)
        return;
    const auto portal = container()->read(accountPortalClientProvider);
    busyUser_ = user->id;
    userAction_.run([portal, id = user->id, role] { return portal->changeUserRole(id, role); },
        {.shown = [this, query] { load(query.isEmpty() ? std::nullopt : std::optional<QString>(query)); },
            .failed = [this](const std::exception_ptr& error) { postSnackBar(this, failureText(error)); },
            .successText =
                QStringLiteral("%1 est maintenant %2.").arg(user->email, velmora::roleLabel(role))});
}

SendEmailPanelState::SendEmailPanelState(QObject* parent)
    : ScreenState(parent)
{
    connect(&send_, &UserAction::busyChanged, this, &SendEmailPanelState::changed);
}

void SendEmailPanelState::send(
    const QString& audience, const QString& recipient, const QString& subject, const QString& message)
{
    if (send_.busy() || !container())
        return;
    // After a successful send, a call with all three fields blank is ignored instead of being
    // answered with a missing-field error. The flag drops at the first call with any text in them.
    if (justSent_ && recipient.trimmed().isEmpty() && subject.trimmed().isEmpty() &&
        message.trimmed().isEmpty())
        return;
    justSent_ = false;
    // An empty result also wipes the previous error, and changed() shows that before the request
    // starts.
    errorText_ = emailCheck(audience, recipient, subject, message);
    emit changed();
    if (!errorText_.isEmpty())
        return;
    const auto portal = container()->read(accountPortalClientProvider);
    // A recipient typed for any other audience is left out.
    const std::optional<QString> address =
        audience == QLatin1String("single") ? std::optional<QString>(recipient.trimmed()) : std::nullopt;
    send_.run(
        [portal, audience, address, message = message.trimmed(), subject = subject.trimmed()] {
            // Message comes before subject here, the reverse of send(); both are strings, so a
            // swap would still compile.
            return portal->sendEmail(audience, address, message, subject);
        },
        {.shown =
                [this](const qint64& recipients) {
                    postSnackBar(this, emailSentText(recipients));
                    // Set before sent(), so that a listener reacting to the signal finds the flag
                    // already in place.
                    justSent_ = true;
                    emit sent();
                },
            .failed =
                [this](const std::exception_ptr& error) {
                    errorText_ = failureText(error);
                    emit changed();
                }});
}

} // namespace velmora
