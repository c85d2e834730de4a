#pragma once
// The account page ("/account"): the portal account's address and the
// sign-out, once the stored portal token has been read.
#include "state/screen_state.h"

#include <QDateTime>
#include <QString>

namespace velmora {

// dd/MM/yyyy of the day in the zone the time carries (records hold local time).
QString accountDateLabel(const QDateTime& time);

class AccountState : public velmora::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString email READ email NOTIFY changed)
    Q_PROPERTY(bool hasAccount READ hasAccount NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)

public:
    explicit AccountState(QObject* parent = nullptr);

    bool loading() const { return loading_; }
    QString email() const { return email_; }
    bool hasAccount() const { return hasAccount_; }
    QString errorText() const { return errorText_; }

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
    friend struct AccountLoad;
    bool loading_ = true;
    QString email_;
    bool hasAccount_ = false;
    QString errorText_;
};

} // namespace velmora
