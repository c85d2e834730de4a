#pragma once
// The sign-in page ("/login"): e-mail and password, or an e-mailed one-time
// code. It fills the form from the remembered credentials, offers the
// addresses recently typed here, shows a forced sign-out's message once and
// leads to registration. A password sign-in does not navigate: the router
// leaves "/login" once the catalog token is stored.
#include "state/screen_state.h"
#include "state/user_action.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <exception>
#include <memory>
#include <optional>

namespace velmora {

namespace platform {
class KeyStore;
}

// The key-store entry of the recently used addresses: a JSON array of
// strings, newest first.
inline constexpr auto emailHistoryKey = "korvale_login_email_history_v1";
// Written with at most this many addresses, offered with at most readLimit.
inline constexpr int emailHistoryWriteLimit = 6;
inline constexpr int emailHistoryReadLimit = 3;

// The stored entry as offered: strings only, trimmed, blanks and exact
// duplicates dropped, the first 3. Anything unreadable gives none.
QStringList decodeEmailHistory(const std::optional<QString>& stored);
// The address first, then the history without its case variants, the first 6.
// A blank address leaves the history as it is.
QStringList historyWithEmail(const QStringList& history, const QString& email);
// The entries containing the typed text (both in lower case); all when blank.
QStringList filterEmailHistory(const QStringList& history, const QString& typed);
// What the code field keeps of a change: letters and digits, upper case, at most 6.
QString loginCodeText(const QString& typed);
// The text an error shows: its own, with its first "Exception: " removed.
QString errorText(const std::exception_ptr& error);
// The error's kind for the sign-in debug line.
QString errorTypeName(const std::exception_ptr& error);

class LoginState : public velmora::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY codeChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool passwordHidden READ passwordHidden WRITE setPasswordHidden NOTIFY passwordHiddenChanged)
    Q_PROPERTY(bool remember READ remember WRITE setRemember NOTIFY rememberChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(QString infoText READ infoText NOTIFY infoTextChanged)
    Q_PROPERTY(bool codeMode READ codeMode NOTIFY codeModeChanged)
    Q_PROPERTY(bool codeSent READ codeSent NOTIFY codeSentChanged)
    Q_PROPERTY(QStringList history READ history NOTIFY historyChanged)
    Q_PROPERTY(QStringList filteredHistory READ filteredHistory NOTIFY filteredHistoryChanged)
    Q_PROPERTY(bool historyShown READ historyShown NOTIFY historyShownChanged)

public:
    explicit LoginState(QObject* parent = nullptr);
    ~LoginState() override;

    QString email() const { return email_; }
    void setEmail(const QString& email);
    QString password() const { return password_; }
    void setPassword(const QString& password);
    QString code() const { return code_; }
    // Keeps what loginCodeText keeps.
    void setCode(const QString& code);
    // A sign-in or code request runs, or the sign-in succeeded.
    bool busy() const { return submit_.busy() || signedIn_; }
    bool passwordHidden() const { return passwordHidden_; }
    void setPasswordHidden(bool hidden);
    bool remember() const { return remember_; }
    void setRemember(bool remember);
    QString errorText() const { return errorText_; }
    QString infoText() const { return infoText_; }
    bool codeMode() const { return codeMode_; }
    bool codeSent() const { return codeSent_; }
    QStringList history() const { return history_; }
    QStringList filteredHistory() const { return filterEmailHistory(history_, email_); }
    bool historyShown() const { return historyShown_; }

    // Password sign-in: preparation (remembered pair, history), portal, catalog.
    Q_INVOKABLE void login();
    // Asks the portal to e-mail a code.
    Q_INVOKABLE void requestLoginCode();
    // Signs in with the e-mailed code, then goes to "/profiles".
    Q_INVOKABLE void loginWithCode();
    Q_INVOKABLE void setCodeMode(bool on);
    // Takes an address from the history list.
    Q_INVOKABLE void selectSavedEmail(const QString& email);
    // The e-mail field gained or lost the keyboard focus.
    Q_INVOKABLE void setEmailFocused(bool focused);
    // Opens "/register" over this page.
    Q_INVOKABLE void openRegister();

    // Actions and store reads still running (tests wait for none).
    int runningTasks() const { return running_ + (submit_.busy() ? 1 : 0); }

signals:
    void emailChanged();
    void passwordChanged();
    void codeChanged();
    void busyChanged();
    void passwordHiddenChanged();
    void rememberChanged();
    void errorTextChanged();
    void infoTextChanged();
    void codeModeChanged();
    void codeSentChanged();
    void historyChanged();
    void filteredHistoryChanged();
    void historyShownChanged();
    // The view moves the keyboard focus.
    void focusEmailRequested();
    void focusPasswordRequested();
    // Set the e-mail field's caret at its end.
    void emailCaretToEnd();

protected:
    void started() override;

private:
    QCoro::Task<void> runLogin(QString email, QString password, bool remember);
    QCoro::Task<QString> runCodeRequest(QString email);
    QCoro::Task<void> runCodeLogin(QString email, QString code);
    QCoro::Task<void> loadEmailHistory();
    // Stores the new history; the page takes it when it still exists.
    QCoro::Task<void> saveEmailToHistory(QString email);
    void track(QCoro::Task<void> task);
    // The form's failures show under it.
    ActionSteps<void> formSteps(std::function<void()> shown);

    void setErrorText(const QString& text);
    void setInfoText(const QString& text);
    void setCodeSent(bool sent);
    void setHistory(const QStringList& history);

    std::shared_ptr<platform::KeyStore> store_;
    QString email_;
    QString password_;
    QString code_;
    // The form's one action: a sign-in, a code request or a code sign-in.
    UserAction submit_{this};
    bool signedIn_ = false;
    bool passwordHidden_ = true;
    bool remember_ = true;
    QString errorText_;
    QString infoText_;
    bool rememberedApplied_ = false;
    bool codeMode_ = false;
    bool codeSent_ = false;
    QStringList history_;
    bool historyShown_ = false;
    // The actions in flight (tests wait on them).
    int running_ = 0;
};

} // namespace velmora
