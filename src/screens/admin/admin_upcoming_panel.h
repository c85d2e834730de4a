#pragma once
// The console's "À venir" section: new media waiting for an administrator,
// published at once, scheduled or hidden, and the automatic publication switch.
#include "models/admin_upcoming_models.h"
#include "platform/clock.h"
#include "state/record_list_model.h"
#include "state/screen_load.h"
#include "state/screen_state.h"
#include "state/user_action.h"

#include <optional>

namespace velmora {

// "05/03/2026 à 09:07".
QString upcomingDateText(const QDateTime& when);

// One card of the pending section: a release alone, or two or more episodes
// of one series and season sorted by episode number.
struct PendingCard {
    QList<AdminUpcomingRelease> releases;
    bool group() const { return releases.size() > 1; }
};
// Films and series first, in the server's order, then the episode groups in
// the order their key was first met.
QList<PendingCard> pendingCards(const QList<AdminUpcomingRelease>& items);
// "Saison 2 · 3 nouveaux épisodes" or "3 nouveaux épisodes".
QString groupCountLine(const PendingCard& card);
// The lines listed on a group card (at most four), and "+ 3 autre(s)" or "".
QStringList groupEpisodeLines(const PendingCard& card);
QString groupMoreLine(const PendingCard& card);
// 350, 320 or the whole width.
int upcomingCardWidth(qreal available);
// Where the schedule pickers open: the current time when it lies ahead, else
// an hour from now.
QDateTime pickerStart(const std::optional<QDateTime>& current, const QDateTime& now);
// "Sortie programmée", "3 épisode(s) publié(s)"…
QString actionDoneText(const QString& action);
QString groupActionDoneText(qint64 count, const QString& action);
// A group action stopped by a failure: "Action groupée impossible : 2 / 5
// épisode(s) publié(s) avant erreur : …".
QString groupActionStoppedText(qint64 done, qint64 total, const QString& action, const QString& error);

class UpcomingAdminPanelState : public velmora::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    // The whole list's status (the panel's placeholder); its rows are below.
    Q_PROPERTY(ValueHolder* list READ list CONSTANT)
    // What the switch shows: the value being saved, else the server's.
    Q_PROPERTY(bool autoPublish READ autoPublish NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    Q_PROPERTY(int pendingCount READ pendingCount NOTIFY changed)
    Q_PROPERTY(RecordListModel* pending READ pending CONSTANT)
    Q_PROPERTY(RecordListModel* scheduled READ scheduled CONSTANT)
    Q_PROPERTY(RecordListModel* hidden READ hidden CONSTANT)
    // The cards whose action runs: a release's id, or a group's ids joined by ",".
    Q_PROPERTY(QStringList busyCards READ busyCards NOTIFY busyCardsChanged)

public:
    explicit UpcomingAdminPanelState(QObject* parent = nullptr);

    ValueHolder* list() { return &state_.model(); }
    bool autoPublish() const { return autoSave_.busy() ? autoWanted_ : autoPublish_; }
    bool saving() const { return autoSave_.busy(); }
    int pendingCount() const;
    RecordListModel* pending() { return &pending_; }
    RecordListModel* scheduled() { return &scheduled_; }
    RecordListModel* hidden() { return &hidden_; }
    QStringList busyCards() const { return cardActions_.busyIds(); }

    Q_INVOKABLE void load();
    Q_INVOKABLE QString dateText(const QDateTime& when) const { return upcomingDateText(when); }
    Q_INVOKABLE int cardWidth(qreal available) const { return upcomingCardWidth(available); }
    Q_INVOKABLE QDateTime pickerStartFor(const QVariant& current) const;
    Q_INVOKABLE QDateTime now() const { return platform::localNow(); }
    // An invalid date for a schedule sends nothing; neither does a second
    // action on a card while its first one runs (other cards act meanwhile).
    Q_INVOKABLE void runAction(const QString& id, const QString& action, const QDateTime& date = {});
    Q_INVOKABLE void runGroupAction(
        const QStringList& ids, const QString& action, const QDateTime& date = {});
    Q_INVOKABLE void toggleAuto(bool value);

signals:
    void changed();
    void busyCardsChanged();

protected:
    void started() override;

private:
    void showRows();

    ValueLoad<AdminUpcomingState> state_;
    QList<AdminUpcomingRelease> items_;
    ListModelOf<AdminUpcomingCard> pending_{[](const AdminUpcomingCard& c) { return c.id; }};
    ListModelOf<AdminUpcomingRelease> scheduled_{[](const AdminUpcomingRelease& r) { return r.id; }};
    ListModelOf<AdminUpcomingRelease> hidden_{[](const AdminUpcomingRelease& r) { return r.id; }};
    bool autoPublish_ = false;
    UserAction autoSave_{this};
    bool autoWanted_ = false;
    // One per card (its releases' ids), so cards act at once.
    RecordActions cardActions_{this};
};

} // namespace velmora
