/*
 * Sorts upcoming releases into pending, scheduled and hidden rows, and sends the administrator's
 * actions on them. A load fills items_ and emits changed(), which makes showRows() rebuild the
 * three models; pending episodes are first grouped into cards by pendingCards(). A single action
 * is a group action with one id, sent request by request and followed by a reload when something
 * went through. The texts and sizes come from free functions that hold no state.
 */
#include "screens/admin/admin_upcoming_panel.h"

#include "api/media_catalog_client.h"
#include "screens/admin/admin_console.h"
#include "state/app_state.h"
#include "state/catalog_providers.h"
#include "utils/log.h"

#include <QPointer>

#include <algorithm>

namespace velmora {

namespace {

QString twoDigits(int n)
{
    // Width 2, base 10, padded with zeros: 5 gives "05" and 12 stays "12".
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

QString episodeLine(const AdminUpcomingRelease& release)
{
    // A non-empty subtitle wins over the episode number.
    if (release.subtitle && !release.subtitle->isEmpty())
        return *release.subtitle;
    if (release.episodeNumber)
        return QStringLiteral("Épisode ") + QString::number(*release.episodeNumber);
    return QStringLiteral("Épisode ");
}

// How far the requests of an action went: a failure stops the rest.
struct ActionsSent {
    // Counts the requests that succeeded, so after a failure it is also the index of the id that
    // failed.
    qint64 done = 0;
    std::optional<QString> failure;
};

} // namespace

QString upcomingDateText(const QDateTime& when)
{
    // Date and time are read in the value's own time zone; nothing is converted here.
    const QDate d = when.date();
    const QTime t = when.time();
    return twoDigits(d.day()) + QLatin1Char('/') + twoDigits(d.month()) + QLatin1Char('/') +
        QString::number(d.year()) + QStringLiteral(" à ") + twoDigits(t.hour()) + QLatin1Char(':') +
        twoDigits(t.minute());
}

// One pass over the items: anything pending that is not an episode becomes a card at once, while
// episodes collect in groups that are appended after the loop. An episode alone in its season
// still ends as a card with one release, for which group() is false.
QList<PendingCard> pendingCards(const QList<AdminUpcomingRelease>& items)
{
    QList<PendingCard> cards;
    // keys and groups run in parallel: the key at index i names the group at index i, so both must
    // be appended together.
    QStringList keys;
    QList<QList<AdminUpcomingRelease>> groups;
    for (const AdminUpcomingRelease& item : items) {
        if (item.status != QLatin1String("PENDING"))
            continue;
        if (item.type != QLatin1String("EPISODE")) {
            cards.append({{item}});
            continue;
        }
        // Title "A" in season 2 gives "A::2"; without a season it gives "A::-1", so such episodes
        // of one title share a group.
        const QString key =
            item.title + QStringLiteral("::") + QString::number(item.seasonNumber.value_or(-1));
        const qsizetype at = keys.indexOf(key);
        if (at < 0) {
            keys.append(key);
            groups.append({item});
        } else {
            groups[at].append(item);
        }
    }
    for (auto& group : groups) {
        // Episodes without a number count as 0 and come first; the stable sort keeps equal numbers
        // in the order received.
        std::stable_sort(group.begin(), group.end(), [](const auto& a, const auto& b) {
            return a.episodeNumber.value_or(0) < b.episodeNumber.value_or(0);
        });
        cards.append({group});
    }
    return cards;
}

QString groupCountLine(const PendingCard& card)
{
    const QString count = QString::number(card.releases.size()) + QStringLiteral(" nouveaux épisodes");
    // Needs a card with at least one release, which pendingCards() ensures. The first release
    // speaks for the whole group, as the season is part of the grouping key.
    const auto& first = card.releases.first();
    if (!first.seasonNumber)
        return count;
    return QStringLiteral("Saison ") + QString::number(*first.seasonNumber) + QStringLiteral(" · ") + count;
}

QStringList groupEpisodeLines(const PendingCard& card)
{
    QStringList lines;
    for (qsizetype i = 0; i < card.releases.size() && i < 4; ++i)
        lines << episodeLine(card.releases.at(i));
    return lines;
}

QString groupMoreLine(const PendingCard& card)
{
    // Must use the same limit as groupEpisodeLines(): with 6 releases, 4 are listed and this gives
    // "+ 2 autre(s)".
    if (card.releases.size() <= 4)
        return {};
    return QStringLiteral("+ ") + QString::number(card.releases.size() - 4) + QStringLiteral(" autre(s)");
}

// 800 gives 350, 600 gives 320, and 400 gives 400. Below 520 the fraction is cut off, so the card
// never exceeds a positive available width.
int upcomingCardWidth(qreal available)
{
    if (available >= 760)
        return 350;
    if (available >= 520)
        return 320;
    return int(available);
}

QDateTime pickerStart(const std::optional<QDateTime>& current, const QDateTime& now)
{
    // The comparison is strict: a time equal to now falls back to the hour ahead, as does an
    // invalid one.
    if (current && current->isValid() && *current > now)
        return *current;
    return now.addSecs(3600);
}

QString actionDoneText(const QString& action)
{
    if (action == QLatin1String("publish-now"))
        return QStringLiteral("Publié maintenant");
    if (action == QLatin1String("hide"))
        return QStringLiteral("Contenu masqué");
    // Any action other than the two above gets the scheduling text; episodesDone() falls back the
    // same way.
    return QStringLiteral("Sortie programmée");
}

namespace {
QString episodesDone(const QString& action)
{
    return action == QLatin1String("publish-now") ? QStringLiteral(" épisode(s) publié(s)")
        : action == QLatin1String("hide")         ? QStringLiteral(" épisode(s) masqué(s)")
                                                  : QStringLiteral(" épisode(s) programmé(s)");
}
} // namespace

QString groupActionDoneText(qint64 count, const QString& action)
{
    return QString::number(count) + episodesDone(action);
}

QString groupActionStoppedText(qint64 done, qint64 total, const QString& action, const QString& error)
{
    // The last arg() call fills %3 and %4 in a single pass, so a percent sign followed by a digit
    // in the error text is not taken for a placeholder.
    return QStringLiteral("Action groupée impossible : %1 / %2%3 avant erreur : %4")
        .arg(done)
        .arg(total)
        .arg(episodesDone(action), error);
}

UpcomingAdminPanelState::UpcomingAdminPanelState(QObject* parent)
    : ScreenState(parent)
{
    // The rows follow every change, by id.
    connect(this, &UpcomingAdminPanelState::changed, this, &UpcomingAdminPanelState::showRows);
    // autoPublish() and saving() both depend on whether the save is running, so its start and end
    // must notify the same signal.
    connect(&autoSave_, &UserAction::busyChanged, this, &UpcomingAdminPanelState::changed);
    // Kept apart from changed(), so a card turning busy does not rebuild the rows.
    connect(&cardActions_, &RecordActions::busyChanged, this, &UpcomingAdminPanelState::busyCardsChanged);
}

void UpcomingAdminPanelState::started()
{
    state_.load(container(), clientProvider,
        [](MediaCatalogClient& client) { return client.getAdminUpcoming(platform::localNow); },
        {.describe =
                [](const std::exception_ptr& error) {
                    return QStringLiteral("Impossible de charger les contenus à venir : ") +
                        failureText(error);
                },
            .shown =
                [this](const AdminUpcomingState& state) {
                    // Both fields are set before changed(), because showRows() and the property
                    // readers use them as soon as it is emitted.
                    items_ = state.items;
                    autoPublish_ = state.autoPublishNewMedia;
                    emit changed();
                }});
}

void UpcomingAdminPanelState::load()
{
    state_.reload();
}

int UpcomingAdminPanelState::pendingCount() const
{
    // Counts releases, not cards: a group of three episodes adds 3.
    return int(std::count_if(items_.begin(), items_.end(),
        [](const AdminUpcomingRelease& r) { return r.status == QLatin1String("PENDING"); }));
}

// Rebuilds all three models from items_. A release whose status is none of the three appears in no
// section.
void UpcomingAdminPanelState::showRows()
{
    QList<AdminUpcomingCard> cards;
    for (const PendingCard& card : pendingCards(items_)) {
        AdminUpcomingCard row;
        // first() is valid because pendingCards() makes no empty card. For a group, this release
        // also supplies the title and season of the card's id.
        row.release = card.releases.first();
        row.group = card.group();
        for (const AdminUpcomingRelease& r : card.releases)
            row.ids << r.id;
        // A group keeps its card while episodes join or leave it.
        row.id = row.group ? QStringLiteral("season:") + row.release.title + QStringLiteral("::") +
                QString::number(row.release.seasonNumber.value_or(-1))
                           : row.release.id;
        if (row.group) {
            row.countLine = groupCountLine(card);
            row.lines = groupEpisodeLines(card);
            row.moreLine = groupMoreLine(card);
        }
        cards << row;
    }
    pending_.setRecords(cards);
    QList<AdminUpcomingRelease> scheduled;
    QList<AdminUpcomingRelease> hidden;
    for (const AdminUpcomingRelease& r : items_) {
        if (r.status == QLatin1String("UPCOMING"))
            scheduled << r;
        else if (r.status == QLatin1String("HIDDEN"))
            hidden << r;
    }
    scheduled_.setRecords(scheduled);
    hidden_.setRecords(hidden);
}

QDateTime UpcomingAdminPanelState::pickerStartFor(const QVariant& current) const
{
    std::optional<QDateTime> at;
    // Without a current value, at stays empty and pickerStart() proposes an hour from now.
    if (current.isValid() && !current.isNull())
        at = current.toDateTime();
    return pickerStart(at, platform::localNow());
}

void UpcomingAdminPanelState::runAction(const QString& id, const QString& action, const QDateTime& date)
{
    runGroupAction({id}, action, date);
}

// Sends one action for each id in turn, then reports how far it got. Of five ids where the third
// fails, two are done, the last two are not sent, and the message reads "2 / 5".
void UpcomingAdminPanelState::runGroupAction(
    const QStringList& ids, const QString& action, const QDateTime& date)
{
    if (!container() || ids.isEmpty())
        return;
    const bool schedule = action == QLatin1String("schedule");
    if (schedule && !date.isValid())
        return;
    // Only a schedule carries a date; one passed along with another action is dropped.
    const std::optional<QDateTime> when = schedule ? std::optional<QDateTime>(date) : std::nullopt;
    ProviderContainer* providers = container();
    const auto client = providers->read(clientProvider);
    const bool group = ids.size() > 1;
    // The joined ids are the key for the busy state, so the same ids in another order would count
    // as another card.
    UserAction& card = cardActions_.of(ids.join(QLatin1Char(',')));
    card.run(
        // One request at a time; the first failure stops the rest.
        [client, ids, action, when,
            page = QPointer<UpcomingAdminPanelState>(this)]() -> QCoro::Task<ActionsSent> {
            ActionsSent sent;
            for (const QString& id : ids) {
                // The exception is turned into part of the result, so the count of finished
                // requests survives. That is why a failure is handled in the shown callback below,
                // and there is no failed callback.
                try {
                    co_await client->updateUpcomingAction(id, action, when);
                } catch (const std::exception& error) {
                    qCWarning(lcUi) << "upcoming action failed:" << error.what();
                    sent.failure = failureText(error);
                }
                if (sent.failure)
                    break;
                ++sent.done;
                // A panel released meanwhile sends no more.
                if (!page)
                    break;
            }
            co_return sent;
        },
        // What went through is on the server: the viewers' list follows,
        // whether or not the panel is still shown.
        {.always =
                [providers](const ActionsSent& sent) {
                    // Tests the count and not the failure, since a group stopped halfway has still
                    // changed some releases.
                    if (sent.done > 0)
                        providers->invalidate(upcomingReleasesProvider);
                },
            .shown =
                [this, action, group, total = ids.size()](const ActionsSent& sent) {
                    if (!sent.failure) {
                        load();
                        postSnackBar(
                            this, group ? groupActionDoneText(total, action) : actionDoneText(action));
                    } else if (!group) {
                        // No reload here: the only request failed, so done is 0.
                        postSnackBar(this, QStringLiteral("Action impossible : ") + *sent.failure);
                    } else {
                        postSnackBar(this, groupActionStoppedText(sent.done, total, action, *sent.failure));
                        // Part of the group went through, so the rows are out of date in spite of
                        // the error.
                        if (sent.done > 0)
                            load();
                    }
                }});
}

void UpcomingAdminPanelState::toggleAuto(bool value)
{
    if (!container() || autoSave_.busy())
        return;
    const auto client = container()->read(clientProvider);
    // Set before run(), because autoPublish() returns it as soon as the save counts as busy.
    autoWanted_ = value;
    autoSave_.run([client, value] { return client->setAutoPublishNewMedia(value); },
        // The switch shows what the server holds, whatever became of the page.
        {.always =
                [page = QPointer<UpcomingAdminPanelState>(this), value] {
                    if (page)
                        page->autoPublish_ = value;
                },
            .failed =
                [this](const std::exception_ptr& error) {
                    postSnackBar(this, QStringLiteral("Réglage non enregistré : ") + failureText(error));
                }});
}

} // namespace velmora
