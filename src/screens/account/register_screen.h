#pragma once
// The registration page ("/register"), opened over the sign-in page: creates
// an account from an address and a password, then explains how to validate
// the address and sign in with the e-mailed code. Nothing is stored here.
#include "state/screen_state.h"
#include "state/user_action.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace velmora {

// The form's checks in their order; none when the account may be created.
// The password's length counts UTF-16 code units and nothing is trimmed but
// the address.
std::optional<QString> registrationError(
    const QString& email, const QString& password, const QString& confirmation);

class RegisterState : public velmora::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(QString confirmation READ confirmation WRITE setConfirmation NOTIFY confirmationChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool done READ done NOTIFY doneChanged)
    Q_PROPERTY(bool passwordHidden READ passwordHidden WRITE setPasswordHidden NOTIFY passwordHiddenChanged)
    Q_PROPERTY(bool confirmationHidden READ confirmationHidden WRITE setConfirmationHidden NOTIFY
            confirmationHiddenChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(bool resending READ resending NOTIFY resendingChanged)
    Q_PROPERTY(QString infoText READ infoText NOTIFY infoTextChanged)
    Q_PROPERTY(QString sentToText READ sentToText NOTIFY emailChanged)

public:
    explicit RegisterState(QObject* parent = nullptr);
    ~RegisterState() override;

    QString email() const { return email_; }
    void setEmail(const QString& email);
    QString password() const { return password_; }
    void setPassword(const QString& password);
    QString confirmation() const { return confirmation_; }
    void setConfirmation(const QString& confirmation);
    bool busy() const { return create_.busy(); }
    bool done() const { return done_; }
    bool passwordHidden() const { return passwordHidden_; }
    void setPasswordHidden(bool hidden);
    bool confirmationHidden() const { return confirmationHidden_; }
    void setConfirmationHidden(bool hidden);
    QString errorText() const { return errorText_; }
    bool resending() const { return resending_; }
    QString infoText() const { return infoText_; }
    // "Un email a été envoyé à <address>."
    QString sentToText() const;

    // Checks the form and creates the account.
    Q_INVOKABLE void createAccount();
    // Sends the verification e-mail and a new code again; refused while one runs.
    Q_INVOKABLE void resendVerification();
    // Back to the sign-in page.
    Q_INVOKABLE void back();

    // Requests still running (tests wait for none).
    int runningTasks() const { return running_ + (create_.busy() ? 1 : 0); }

signals:
    void emailChanged();
    void passwordChanged();
    void confirmationChanged();
    void busyChanged();
    void doneChanged();
    void passwordHiddenChanged();
    void confirmationHiddenChanged();
    void errorTextChanged();
    void resendingChanged();
    void infoTextChanged();

protected:
    void started() override { }

private:
    QCoro::Task<void> runResend(QString email);
    void track(QCoro::Task<void> task);
    void setResending(bool resending);
    void setErrorText(const QString& text);
    void setInfoText(const QString& text);

    QString email_;
    QString password_;
    QString confirmation_;
    UserAction create_{this};
    bool done_ = false;
    bool passwordHidden_ = true;
    bool confirmationHidden_ = true;
    QString errorText_;
    bool resending_ = false;
    QString infoText_;
    int running_ = 0;
};

} // namespace velmora
