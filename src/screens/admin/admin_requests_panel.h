#pragma once
// The console's "Demandes de contenu" section (the clients' content requests,
// filtered by status, each one's status changed) and the "Nouvel envoi" tab of
// "Annonces Velmora" (one announcement for the bell, pushed to the mobiles).
#include "models/content_request_models.h"
#include "models/media_models.h"
#include "platform/clock.h"
#include "state/screen_load.h"
#include "state/screen_state.h"
#include "state/user_action.h"

#include <QVariantList>

#include <utility>

namespace velmora {

// The filter chips in order: value sent ("" for every status) and label.
QList<std::pair<QString, QString>> requestFilterChips();
// The status menu of a request in that status: value and label, its own left out.
QList<std::pair<QString, QString>> requestStatusMenu(const QString& current);
// The list after a request took the status: it leaves a list filtered on
// another status, else it shows the new one in place.
QList<ContentRequestItem> requestsAfterChange(
    QList<ContentRequestItem> requests, const QString& id, const QString& status, const QString& filter);
// "Annonce enregistrée dans la cloche. Notification envoyée à 3 appareils (2 notification(s) non
// envoyée(s))."
QString notificationSentText(qint64 sent, qint64 failed);

class ContentRequestsPanelState : public velmora::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RecordListModel* requests READ requests CONSTANT)
    Q_PROPERTY(QString filter READ filter NOTIFY changed)
    Q_PROPERTY(QVariantList filterChips READ filterChips CONSTANT)
    // The requests whose status change runs (several at once, one each).
    Q_PROPERTY(QStringList changing READ changing NOTIFY changed)

public:
    explicit ContentRequestsPanelState(QObject* parent = nullptr);

    RecordListModel* requests() { return &requests_.model(); }
    QString filter() const { return filter_; }
    QVariantList filterChips() const;
    QStringList changing() const { return changes_.busyIds(); }

    // "" shows every status.
    Q_INVOKABLE void chooseFilter(const QString& status);
    Q_INVOKABLE void reload();
    // [{value, label}] for the row's menu.
    Q_INVOKABLE QVariantList statusMenu(const QString& id) const;
    Q_INVOKABLE void changeStatus(const QString& id, const QString& status);

signals:
    void changed();

protected:
    void started() override;

private:
    // Loads the list under the chosen filter.
    void load();

    ListLoad<ContentRequestItem> requests_;
    QString filter_ = QStringLiteral("PENDING");
    RecordActions changes_{this};
};

class NotificationsPanelState : public velmora::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RecordListModel* results READ results CONSTANT)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY changed)
    Q_PROPERTY(QString selectedTitle READ selectedTitle NOTIFY changed)
    Q_PROPERTY(QString selectedType READ selectedType NOTIFY changed)
    Q_PROPERTY(QString selectedPoster READ selectedPoster NOTIFY changed)
    Q_PROPERTY(bool sending READ sending NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)

public:
    explicit NotificationsPanelState(QObject* parent = nullptr);

    RecordListModel* results() { return &results_.model(); }
    bool hasSelection() const { return selected_.has_value(); }
    QString selectedTitle() const { return selected_ ? selected_->title : QString(); }
    QString selectedType() const { return selected_ ? typeLabel(selected_->type) : QString(); }
    QString selectedPoster() const
    {
        return selected_ ? selected_->posterUrl.value_or(QString()) : QString();
    }
    bool sending() const { return send_.busy(); }
    QString message() const { return message_; }

    // "Série" for a series, "Film" otherwise.
    Q_INVOKABLE QString typeLabel(const QString& type) const;
    // Every change of the search field: a search 350 ms after the last one.
    Q_INVOKABLE void searchChanged(const QString& text);
    Q_INVOKABLE void select(int row);
    Q_INVOKABLE void clearSelection();
    Q_INVOKABLE void send(const QString& title, const QString& body, const QString& imageUrl);

signals:
    void changed();
    // A send went through: the fields are emptied.
    void sent();

protected:
    void started() override { }

private:
    void search(const QString& query);
    QString nextRequestId();

    ListLoad<LibraryItem> results_;
    std::optional<LibraryItem> selected_;
    UserAction send_{this};
    // The id of a send that failed, with what it carried: a retry of the same
    // announcement repeats it; a corrected one is a new request.
    struct HeldRequest {
        QString id;
        QString title;
        QString body;
        std::optional<QString> mediaItemId;
        std::optional<QString> imageUrl;
    };
    std::optional<HeldRequest> held_;
    QString message_;
    // The form is as a send left it: a press on it keeps the success line.
    bool justSent_ = false;
    platform::TimerHandle debounce_;
    qint64 lastRequestId_ = 0;
};

} // namespace velmora
