#pragma once
// The account page ("/account"): the portal account's address and the
// sign-out, once the stored portal token has been read.
#include "models/account_models.h"
#include "state/screen_load.h"
#include "state/screen_state.h"

#include <QDateTime>
#include <QString>

namespace velmora {

class AccountState : public velmora::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    // The account's load: loading, failed, errorText.
    Q_PROPERTY(ValueHolder* account READ account CONSTANT)
    Q_PROPERTY(QString email READ email NOTIFY changed)
    Q_PROPERTY(bool hasAccount READ hasAccount NOTIFY changed)

public:
    explicit AccountState(QObject* parent = nullptr);

    ValueHolder* account() { return &account_.model(); }
    QString email() const { return email_; }
    bool hasAccount() const { return account_.arrived(); }

    // Signs out, then goes to "/login" while the page is still there.
    Q_INVOKABLE void logout();
    Q_INVOKABLE void back();
    // The narrow-height column: a margin of 12 instead of 24.
    Q_INVOKABLE int columnMargin(double height) const { return height < 560 ? 12 : 24; }

signals:
    void changed();

protected:
    void started() override;

private:
    ValueLoad<AccountInfo> account_;
    QString email_;
};

} // namespace velmora
