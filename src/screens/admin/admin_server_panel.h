#pragma once
// The console's "Serveur" section: the services of the machine that hosts
// the catalog server, their actions, and the reboot of the whole machine
// behind a typed word.
#include "models/admin_models.h"
#include "state/screen_load.h"
#include "state/screen_state.h"

#include <QCoroTask>
#include <QPointer>

namespace velmora {

// "—" for 0 or less, then "45min", "2h 5min", "3j 4h".
QString formatUptime(qint64 uptimeMs);
// The machine reboot is confirmed only by this word, blanks around it aside.
inline constexpr auto rebootConfirmationWord = "SLFMOFVOYH";
bool confirmsReboot(const QString& typed);
// "Catalogue média" for "media-catalog"…; any other name as it comes.
QString serviceDisplayName(const QString& name);
// "online · actif depuis 2h 5min · 1 redémarrage · 120 Mo".
QString serviceDetails(const ServiceStatus& service);

class ServerPanelState : public velmora::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RecordListModel* services READ services CONSTANT)
    Q_PROPERTY(QString busyService READ busyService NOTIFY changed)

public:
    explicit ServerPanelState(QObject* parent = nullptr);

    RecordListModel* services() { return &services_.model(); }
    QString busyService() const { return busyService_; }

    Q_INVOKABLE QString displayName(const QString& name) const { return serviceDisplayName(name); }
    // The line of a row's record, so that it follows the record when it changes in place.
    Q_INVOKABLE QString details(const QVariant& record) const;
    Q_INVOKABLE bool confirms(const QString& typed) const { return confirmsReboot(typed); }
    Q_INVOKABLE void reload();
    // action "restart", "stop" or "start".
    Q_INVOKABLE void runAction(const QString& name, const QString& action);
    // Sent only once the dialog was confirmed with the word.
    Q_INVOKABLE void rebootMachine(const QString& typed);

signals:
    void changed();

protected:
    void started() override;

private:
    static QCoro::Task<> sendAction(QPointer<ServerPanelState> page, QString name, QString action);
    static QCoro::Task<> sendReboot(QPointer<ServerPanelState> page);

    ListLoad<ServiceStatus> services_;
    QString busyService_;
};

} // namespace velmora
