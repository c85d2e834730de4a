/*
 * Runs the sign-in form, by password or by an e-mailed code, and keeps the list of recent
 * addresses. login(), requestLoginCode() and loginWithCode() check the fields, then start a
 * coroutine in the shared submit_ action, so one runs at a time and its failure ends in errorText.
 * Both sign-ins store the portal token first and the catalog token last. The coroutines can
 * outlive the page: they take their input by value and test a QPointer before touching the page
 * after a suspension. The free functions at the top hold the text and history rules and need no
 * page.
 */
#include "screens/account/login_screen.h"

#include "api/account_portal_client.h"
#include "api/http/friendly_error.h"
#include "api/http/http_error.h"
#include "api/media_catalog_client.h"
#include "platform/key_store.h"
#include "state/app_state.h"
#include "utils/json_reader.h"
#include "utils/log.h"
#include "utils/start_detached.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QSet>
#include <QTimer>

namespace velmora {

namespace {

constexpr int logoutMessageMs = 6000;

// Used for reading and for writing, so both reach the same entry.
QString emailHistoryKeyText()
{
    return QString::fromLatin1(emailHistoryKey);
}

} // namespace

QStringList decodeEmailHistory(const std::optional<QString>& stored)
{
    if (!stored || stored->trimmed().isEmpty())
        return {};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(stored->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return {};
    QStringList history;
    QSet<QString> seen;
    for (const QJsonValue& value : document.array()) {
        if (!value.isString())
            continue;
        // Trimmed before the duplicate test, which is case-sensitive: [" ana ", 5, "ana", "Ana"]
        // gives ["ana", "Ana"].
        const QString email = value.toString().trimmed();
        if (email.isEmpty() || seen.contains(email))
            continue;
        seen.insert(email);
        history.append(email);
        // Counts kept entries only, so skipped ones do not use up the limit.
        if (history.size() == emailHistoryReadLimit)
            break;
    }
    return history;
}

QStringList historyWithEmail(const QStringList& history, const QString& email)
{
    const QString address = email.trimmed();
    if (address.isEmpty())
        return history;
    // The spelling just typed wins and moves to the front: "ana" added to ["bob", "Ana"] gives
    // ["ana", "bob"].
    QStringList result{address};
    const QString lower = address.toLower();
    for (const QString& entry : history) {
        if (entry.toLower() != lower)
            result.append(entry);
    }
    // With six other addresses stored, the new one makes seven and the last, oldest one drops out.
    return result.mid(0, emailHistoryWriteLimit);
}

QStringList filterEmailHistory(const QStringList& history, const QString& typed)
{
    // Matches anywhere in the entry, not only at its start: "NA" finds "ana". Surrounding blanks
    // in the field do not count.
    const QString needle = typed.trimmed().toLower();
    if (needle.isEmpty())
        return history;
    QStringList result;
    for (const QString& entry : history) {
        if (entry.toLower().contains(needle))
            result.append(entry);
    }
    return result;
}

QString loginCodeText(const QString& typed)
{
    QString code;
    for (const QChar c : typed) {
        // Plain ASCII ranges rather than QChar::isLetter(), so accented letters are dropped like
        // spaces and dashes. "ab-12 cd9" gives "AB12CD": the loop stops at the sixth kept
        // character and never reaches the 9.
        const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
        const bool digit = c >= u'0' && c <= u'9';
        if (letter || digit)
            code.append(c.toUpper());
        if (code.size() == 6)
            break;
    }
    return code;
}

QString errorText(const std::exception_ptr& error)
{
    QString text;
    // Rethrowing is how an exception_ptr's type is found. The first matching handler wins, so the
    // particular kinds stand before std::exception.
    try {
        std::rethrow_exception(error);
    } catch (const MessageError& e) {
        text = e.message();
    } catch (const JsonError&) {
        // The reader's text is for developers.
        text = QStringLiteral("Réponse du serveur illisible.");
    } catch (const std::exception& e) {
        text = QString::fromUtf8(e.what());
    } catch (...) {
        text = QStringLiteral("Une erreur est survenue");
    }
    // The marker is 11 characters long, and only its first occurrence goes: "Exception: code
    // refusé" becomes "code refusé".
    const qsizetype at = text.indexOf(QLatin1String("Exception: "));
    if (at >= 0)
        text.remove(at, 11);
    return text;
}

QString errorTypeName(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const MessageError&) {
        return QStringLiteral("MessageError");
    } catch (const platform::KeyStoreError&) {
        return QStringLiteral("KeyStoreError");
    } catch (const http::HttpException&) {
        return QStringLiteral("HttpException");
    } catch (const JsonError&) {
        return QStringLiteral("JsonError");
    } catch (const std::exception&) {
        return QStringLiteral("exception");
    } catch (...) {
        return QStringLiteral("unknown");
    }
}

LoginState::LoginState(QObject* parent)
    : ScreenState(parent)
{
    // busy() is computed from submit_, so its signal has to be passed on for the property to be
    // read again.
    connect(&submit_, &UserAction::busyChanged, this, &LoginState::busyChanged);
}

LoginState::~LoginState() = default;

void LoginState::setEmail(const QString& email)
{
    if (email_ == email)
        return;
    email_ = email;
    emit emailChanged();
    // filteredHistory is computed from email_, so every edit of the address changes it too.
    emit filteredHistoryChanged();
}

void LoginState::setPassword(const QString& password)
{
    if (password_ == password)
        return;
    password_ = password;
    emit passwordChanged();
}

void LoginState::setCode(const QString& code)
{
    // The filtered text is what gets compared and stored, so code_ never holds more than six
    // characters, all of them upper-case letters or digits.
    const QString kept = loginCodeText(code);
    if (code_ == kept)
        return;
    code_ = kept;
    emit codeChanged();
}

void LoginState::setPasswordHidden(bool hidden)
{
    if (passwordHidden_ == hidden)
        return;
    passwordHidden_ = hidden;
    emit passwordHiddenChanged();
}

void LoginState::setRemember(bool remember)
{
    if (remember_ == remember)
        return;
    remember_ = remember;
    emit rememberChanged();
}

void LoginState::setErrorText(const QString& text)
{
    if (errorText_ == text)
        return;
    errorText_ = text;
    emit errorTextChanged();
}

void LoginState::setInfoText(const QString& text)
{
    if (infoText_ == text)
        return;
    infoText_ = text;
    emit infoTextChanged();
}

void LoginState::setCodeSent(bool sent)
{
    if (codeSent_ == sent)
        return;
    codeSent_ = sent;
    emit codeSentChanged();
}

void LoginState::setHistory(const QStringList& history)
{
    if (history_ == history)
        return;
    history_ = history;
    emit historyChanged();
    emit filteredHistoryChanged();
}

void LoginState::started()
{
    // Must come before loadEmailHistory(), which starts running when called and copies store_ at
    // once.
    store_ = sessionKeyStore(*container());
    track(loadEmailHistory());

    // Applied once: a pair the store delivers after the page opened still
    // fills the fields, later changes leave them alone.
    watch(
        rememberedCredentialsProvider, [this](const AsyncValue<std::optional<RememberedCredentials>>& value) {
            // A value still loading, or one without a pair, returns before the flag is set and so
            // does not use up the single fill.
            if (rememberedApplied_ || !value.hasData() || !value.data())
                return;
            rememberedApplied_ = true;
            setEmail(value.data()->email);
            setPassword(value.data()->password);
        });
    // Shown once: the provider goes back to none after the frame.
    watch(logoutMessageProvider, [this](const std::optional<QString>& message) {
        // The reset to none below is a change of the provider as well, and ends here.
        if (!message)
            return;
        // The text is copied because the call runs later, when the reference may no longer be
        // valid. With this as context object, the call is dropped if the page is destroyed first.
        QTimer::singleShot(0, this, [this, text = *message] {
            postSnackBar(this, text, {.durationMs = logoutMessageMs});
            container()->set(logoutMessageProvider, std::nullopt);
        });
    });
}

void LoginState::track(QCoro::Task<void> task)
{
    ++running_;
    // The lambda captures nothing and takes the page and the task as parameters: parameters are
    // kept in the coroutine's frame, while captures would vanish with the temporary lambda. The
    // count drops after success and failure alike.
    startDetached(
        [](QPointer<LoginState> self, QCoro::Task<void> work) -> QCoro::Task<> {
            try {
                co_await std::move(work);
            } catch (...) {
                // Each action reports its own failures on the page.
            }
            if (self)
                --self->running_;
        }(this, std::move(task)),
        lcLogin());
}

QCoro::Task<void> LoginState::loadEmailHistory()
{
    QPointer<LoginState> self(this);
    // This local copy keeps the store alive through the read, even if the page and its store_ are
    // destroyed meanwhile.
    const std::shared_ptr<platform::KeyStore> store = store_;
    std::optional<QString> stored;
    try {
        stored = co_await store->read(emailHistoryKeyText());
    } catch (...) {
        // An unreadable store leaves the list as it was; the form works without it.
        co_return;
    }
    const QStringList history = decodeEmailHistory(stored);
    if (self)
        self->setHistory(history);
}

QCoro::Task<void> LoginState::saveEmailToHistory(QString email)
{
    if (email.trimmed().isEmpty())
        co_return;
    QPointer<LoginState> self(this);
    const std::shared_ptr<platform::KeyStore> store = store_;
    // Computed before the first suspension, while history_ can still be read without testing self.
    const QStringList history = historyWithEmail(history_, email);
    const QJsonDocument document(QJsonArray::fromStringList(history));
    try {
        co_await store->write(
            emailHistoryKeyText(), QString::fromUtf8(document.toJson(QJsonDocument::Compact)));
    } catch (...) {
        // The history never makes an action fail.
    }
    // Also reached after a failed write: the page then offers the address although it was not
    // stored.
    if (self)
        self->setHistory(history);
}

ActionSteps<void> LoginState::formSteps(std::function<void()> shown)
{
    // The qualified name is needed: inside the class, errorText means the property getter, which
    // hides the free function.
    return {.shown = std::move(shown),
        .failed = [this](const std::exception_ptr& error) { setErrorText(velmora::errorText(error)); }};
}

void LoginState::login()
{
    if (busy())
        return;
    const QString email = email_.trimmed();
    // Not trimmed, unlike the address, since blanks may be part of a password.
    const QString password = password_;
    if (email.isEmpty() || password.isEmpty()) {
        setErrorText(QStringLiteral("Renseigne ton email et ton mot de passe"));
        return;
    }
    setErrorText({});
    // The values are copied here, so edits made while the sign-in runs do not affect it. There is
    // no shown step because the router does the navigation.
    submit_.run([this, email, password, remember = remember_] { return runLogin(email, password, remember); },
        formSteps({}));
}

QCoro::Task<void> LoginState::runLogin(QString email, QString password, bool remember)
{
    QPointer<LoginState> self(this);
    // Fetched before the first suspension, so the later steps reach the providers without going
    // through the page.
    ProviderContainer* const c = container();
    QString step = QStringLiteral("préparation");
    try {
        // The pair is kept (or dropped) before the portal is asked, so a
        // failed sign-in still leaves the user's choice stored. A key ring
        // that refuses or does not answer loses only that choice: the
        // sign-in goes on and says so once signed in.
        bool choiceKept = true;
        try {
            if (remember)
                co_await c->notifier(rememberedCredentialsProvider)->remember(email, password);
            else
                co_await c->notifier(rememberedCredentialsProvider)->forget();
        } catch (const platform::KeyStoreError&) {
            // Only a key store error is absorbed here; any other exception ends the sign-in.
            choiceKept = false;
        }
        if (self)
            co_await self->saveEmailToHistory(email);
        // No autofill context to end on this platform.

        step = QStringLiteral("portail");
        const QString portalToken = co_await AccountPortalClient::login(email, password);
        // Stored before the catalog is asked, so a catalog failure leaves the portal token in
        // place.
        co_await c->notifier(portalTokenProvider)->setToken(portalToken);

        step = QStringLiteral("catalogue");
        // While the server address has no data, the settings keep their default baseUrl.
        CatalogClientSettings settings;
        const AsyncValue<QString> serverUrl = c->read(serverUrlProvider);
        if (serverUrl.hasData())
            settings.baseUrl = serverUrl.data();
        const QString catalogToken = co_await MediaCatalogClient::login(email, password, settings);
        // Before the token: the router replaces this page as soon as it is set.
        if (self && !choiceKept)
            postSnackBar(self,
                remember ? QStringLiteral("Identifiants non mémorisés : trousseau indisponible.")
                         : QStringLiteral("Identifiants non effacés : trousseau indisponible."));
        co_await c->notifier(authTokenProvider)->setToken(catalogToken);
        // Busy stays set, whichever page is on top now: the router replaces this one.
        if (self)
            self->signedIn_ = true;
    } catch (...) {
        // Logs the step reached and the kind of error only. The rethrow then lets formSteps() show
        // the error's text on the page.
        qCDebug(lcLogin).noquote() << QStringLiteral("étape=") + step + QStringLiteral(" type=") +
                errorTypeName(std::current_exception());
        throw;
    }
}

void LoginState::requestLoginCode()
{
    if (busy())
        return;
    const QString email = email_.trimmed();
    if (email.isEmpty()) {
        setErrorText(QStringLiteral("Renseigne ton adresse email"));
        setInfoText({});
        emit focusEmailRequested();
        return;
    }
    setErrorText({});
    setInfoText({});
    // On failure codeSent keeps its value, so a failed second request does not undo the state left
    // by an earlier successful one.
    submit_.run([this, email] { return runCodeRequest(email); },
        {.shown =
                [this](const QString& message) {
                    setCodeSent(true);
                    setInfoText(message);
                },
            .failed = [this](const std::exception_ptr& error) { setErrorText(velmora::errorText(error)); }});
}

QCoro::Task<QString> LoginState::runCodeRequest(QString email)
{
    // The address is kept before the portal answers, so it is offered again even if the request
    // fails.
    co_await saveEmailToHistory(email);
    co_return co_await AccountPortalClient::requestLoginCode(email);
}

void LoginState::loginWithCode()
{
    if (busy())
        return;
    const QString email = email_.trimmed();
    const QString code = code_.trimmed().toUpper();
    if (email.isEmpty()) {
        setErrorText(QStringLiteral("Renseigne ton adresse email"));
        emit focusEmailRequested();
        return;
    }
    // setCode() already caps the length, so this catches codes that are too short. infoText is
    // left alone here, so the message about the sent code stays visible.
    if (code.size() != 6) {
        setErrorText(QStringLiteral("Saisis le code à 6 caractères reçu par email"));
        return;
    }
    setErrorText({});
    setInfoText({});
    // The shown step runs on success only; a failure keeps the user on this page with the error.
    submit_.run([this, email, code] { return runCodeLogin(email, code); },
        formSteps([this] { navigation().go(QStringLiteral("/profiles")); }));
}

QCoro::Task<void> LoginState::runCodeLogin(QString email, QString code)
{
    QPointer<LoginState> self(this);
    ProviderContainer* const c = container();
    const LoginCodeTokens tokens = co_await AccountPortalClient::claimLoginCode(email, code);
    if (self)
        co_await self->saveEmailToHistory(email);
    co_await c->notifier(portalTokenProvider)->setToken(tokens.portalToken);
    // A missing or empty catalog token becomes an error, so the form shows this text and the move
    // to "/profiles" does not happen.
    if (!tokens.catalogToken || tokens.catalogToken->isEmpty())
        throw MessageError(QStringLiteral("Connexion au catalogue impossible. Demande un nouveau code."));
    co_await c->notifier(authTokenProvider)->setToken(*tokens.catalogToken);
}

void LoginState::setCodeMode(bool on)
{
    if (codeMode_ != on) {
        codeMode_ = on;
        emit codeModeChanged();
    }
    // Done even when the mode does not change, so calling this again also clears the code and both
    // messages. The address and password are kept.
    setCodeSent(false);
    setInfoText({});
    setErrorText({});
    setCode({});
    // Put off to the next turn of the event loop, after the view has handled codeModeChanged; the
    // address is read then, not now.
    QTimer::singleShot(0, this, [this] {
        if (email_.trimmed().isEmpty())
            emit focusEmailRequested();
    });
}

void LoginState::selectSavedEmail(const QString& email)
{
    setEmail(email);
    // The password remembered for that address, or none: another account's
    // password would fail the sign-in and, remembered, replace the right pair.
    const auto remembered = container() ? container()->read(rememberedCredentialsProvider)
                                        : AsyncValue<std::optional<RememberedCredentials>>{};
    // The case of the address is ignored, so "Ana" picks the password remembered for "ana".
    // Without a container or a remembered pair, the password is emptied.
    const bool same = remembered.hasData() && remembered.data() &&
        remembered.data()->email.compare(email, Qt::CaseInsensitive) == 0;
    setPassword(same ? remembered.data()->password : QString());
    emit emailCaretToEnd();
    // Closed here without waiting for the focus to move; the setEmailFocused(false) that may
    // follow then finds nothing to change.
    if (historyShown_) {
        historyShown_ = false;
        emit historyShownChanged();
    }
    emit focusPasswordRequested();
}

void LoginState::setEmailFocused(bool focused)
{
    // Visibility follows the focus alone; whether filteredHistory has any entries is not
    // considered here.
    if (historyShown_ == focused)
        return;
    historyShown_ = focused;
    emit historyShownChanged();
}

void LoginState::openRegister()
{
    navigation().push(QStringLiteral("/register"));
}

} // namespace velmora
