/*
 * Checks the registration form, creates the account and sends the verification e-mail again on
 * request. Account creation runs through create_, whose success turns done_ on for good. The
 * resend is a coroutine of this class, guarded by resending_ and counted in running_. Both share
 * errorText_, so starting either one clears the message the other left.
 */
#include "screens/account/register_screen.h"

#include "api/account_portal_client.h"
#include "screens/account/login_screen.h"
#include "utils/log.h"
#include "utils/start_detached.h"

#include <QPointer>

namespace velmora {

std::optional<QString> registrationError(
    const QString& email, const QString& password, const QString& confirmation)
{
    // The first failed check gives the message. An address of spaces is refused, while a password
    // of eight spaces passes; "abc" confirmed as "abd" is told about its length, not the mismatch.
    if (email.trimmed().isEmpty() || password.isEmpty())
        return QStringLiteral("Renseigne un email et un mot de passe");
    // QString::size() counts UTF-16 code units.
    if (password.size() < 8)
        return QStringLiteral("Le mot de passe doit faire au moins 8 caractères");
    if (password != confirmation)
        return QStringLiteral("Les mots de passe ne correspondent pas");
    return std::nullopt;
}

RegisterState::RegisterState(QObject* parent)
    : ScreenState(parent)
{
    // busy() reads create_ directly, so the page learns of a change only through this forwarding.
    connect(&create_, &UserAction::busyChanged, this, &RegisterState::busyChanged);
}

RegisterState::~RegisterState() = default;

void RegisterState::setEmail(const QString& email)
{
    if (email_ == email)
        return;
    email_ = email;
    emit emailChanged();
}

void RegisterState::setPassword(const QString& password)
{
    if (password_ == password)
        return;
    password_ = password;
    emit passwordChanged();
}

void RegisterState::setConfirmation(const QString& confirmation)
{
    if (confirmation_ == confirmation)
        return;
    confirmation_ = confirmation;
    emit confirmationChanged();
}

void RegisterState::setPasswordHidden(bool hidden)
{
    if (passwordHidden_ == hidden)
        return;
    passwordHidden_ = hidden;
    emit passwordHiddenChanged();
}

void RegisterState::setConfirmationHidden(bool hidden)
{
    if (confirmationHidden_ == hidden)
        return;
    confirmationHidden_ = hidden;
    emit confirmationHiddenChanged();
}

void RegisterState::setResending(bool resending)
{
    if (resending_ == resending)
        return;
    resending_ = resending;
    emit resendingChanged();
}

void RegisterState::setErrorText(const QString& text)
{
    if (errorText_ == text)
        return;
    errorText_ = text;
    emit errorTextChanged();
}

void RegisterState::setInfoText(const QString& text)
{
    if (infoText_ == text)
        return;
    infoText_ = text;
    emit infoTextChanged();
}

QString RegisterState::sentToText() const
{
    // Trimmed as in createAccount(), so the text shows the address in the form the request uses.
    return QStringLiteral("Un email a été envoyé à ") + email_.trimmed() + QStringLiteral(".");
}

void RegisterState::track(QCoro::Task<void> task)
{
    // Counted before the wrapper starts, so a task that ends at once still goes 0, 1, 0.
    ++running_;
    // The lambda captures nothing: a coroutine keeps its parameters in its own frame, whereas
    // captures would vanish with this temporary lambda.
    startDetached(
        [](QPointer<RegisterState> self, QCoro::Task<void> work) -> QCoro::Task<> {
            try {
                co_await std::move(work);
            } catch (...) {
                // Each request reports its own failures on the page.
            }
            // The page may have been destroyed during the wait, and its counter with it.
            if (self)
                --self->running_;
        }(this, std::move(task)),
        lcLogin());
}

void RegisterState::createAccount()
{
    if (create_.busy())
        return;
    // Copies are taken now, so typing during the request does not change what is sent.
    const QString email = email_.trimmed();
    const QString password = password_;
    if (const std::optional<QString> refused = registrationError(email, password, confirmation_)) {
        setErrorText(*refused);
        return;
    }
    setErrorText({});
    create_.run([email, password] { return AccountPortalClient::registerAccount(email, password); },
        {.shown =
                [this] {
                    if (!done_) {
                        done_ = true;
                        emit doneChanged();
                    }
                },
            .failed = [this](const std::exception_ptr& error) { setErrorText(velmora::errorText(error)); }});
}

void RegisterState::resendVerification()
{
    const QString email = email_.trimmed();
    if (email.isEmpty() || resending_)
        return;
    // Set before runResend() is called: a QCoro task runs at once up to its first suspension, and
    // one that failed there would otherwise clear the flag before it was set, leaving it stuck on.
    setResending(true);
    setInfoText({});
    setErrorText({});
    track(runResend(email));
}

// The address is taken by value because the caller's local is gone by the time the request
// resumes.
QCoro::Task<void> RegisterState::runResend(QString email)
{
    // After the wait only self may be used, as the page can be destroyed meanwhile.
    QPointer<RegisterState> self(this);
    try {
        co_await AccountPortalClient::resendVerification(email);
        if (!self)
            co_return;
        self->setResending(false);
        self->setInfoText(QStringLiteral("Un nouvel email vient de t’être envoyé. Il contient ton lien de "
                                         "validation et un nouveau code de connexion."));
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        if (!self)
            co_return;
        self->setResending(false);
        self->setErrorText(velmora::errorText(error));
    }
}

void RegisterState::back()
{
    if (!navigation().back())
        navigation().go(QStringLiteral("/login"));
}

} // namespace velmora
