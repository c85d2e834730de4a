#pragma once
// The console's portal sections: "Utilisateurs" (search, password reset,
// role change) and "Envoyer un email" (one address or every client).
#include "models/account_models.h"
#include "state/screen_load.h"
#include "state/screen_state.h"
#include "state/user_action.h"

#include <exception>
#include <optional>

namespace velmora {

// "Admin", "Support", and "Client" for every other code.
QString roleLabel(const QString& role);
// The fetch of the users is tried once more only after a connection error,
// a connection or receive time-out, or an answer of 500 or more.
bool userFetchRetried(const std::exception& error);
// Why nothing may be sent yet, or empty when the e-mail may go.
QString emailCheck(
    const QString& audience, const QString& recipient, const QString& subject, const QString& message);
// "Email envoyé à 2 destinataires."
QString emailSentText(qint64 recipients);

class UsersPanelState : public velmora::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RecordListModel* users READ users CONSTANT)
    Q_PROPERTY(QString busyUser READ busyUser NOTIFY changed)

public:
    explicit UsersPanelState(QObject* parent = nullptr);

    RecordListModel* users() { return &users_.model(); }
    QString busyUser() const { return busyUser_; }

    Q_INVOKABLE QString roleLabel(const QString& role) const { return velmora::roleLabel(role); }
    // The search text as typed: an empty one lists everyone.
    Q_INVOKABLE void search(const QString& query);
    // The reset and the role change of the user with this id (gone from the
    // list: nothing). One user at a time: while one runs, another sends
    // nothing; so does choosing the role the user already has.
    Q_INVOKABLE void resetPassword(const QString& userId);
    Q_INVOKABLE void changeRole(const QString& userId, const QString& role, const QString& query);

signals:
    void changed();

protected:
    void started() override;

private:
    void load(std::optional<QString> query);
    // The user with this id, when an action may start on it now.
    std::optional<AdminUserInfo> userToActOn(const QString& userId) const;

    ListLoad<AdminUserInfo> users_;
    // The reset and the role change share it: one user under action.
    UserAction userAction_{this};
    QString busyUser_;
};

class SendEmailPanelState : public velmora::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool sending READ sending NOTIFY changed)
    // The form's own line: what is missing, or why the send failed.
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)

public:
    explicit SendEmailPanelState(QObject* parent = nullptr);

    bool sending() const { return send_.busy(); }
    QString errorText() const { return errorText_; }

    // audience "single" or "all"; "all" sends no recipient.
    Q_INVOKABLE void send(
        const QString& audience, const QString& recipient, const QString& subject, const QString& message);

signals:
    void changed();
    // A successful send: the fields are emptied.
    void sent();

protected:
    void started() override { }

private:
    UserAction send_{this};
    QString errorText_;
    // The form is as a send left it: a press on it says nothing.
    bool justSent_ = false;
};

} // namespace velmora
