#include "screens/admin/admin_upcoming_panel.h"

#include "api/media_catalog_client.h"
#include "screens/admin/admin_console.h"
#include "state/app_state.h"
#include "state/catalog_providers.h"
#include "state/user_action.h"
#include "utils/log.h"
#include "utils/start_detached.h"

#include <QPointer>
#include <QQmlEngine>
#include <algorithm>

namespace velmora {

namespace {

QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

QString episodeLine(const AdminUpcomingRelease& release)
{
    if (release.subtitle && !release.subtitle->isEmpty())
        return *release.subtitle;
    if (release.episodeNumber)
        return QStringLiteral("Épisode ") + QString::number(*release.episodeNumber);
    return QStringLiteral("Épisode ");
}

QString errorOf(const std::exception& error)
{
    return QString::fromUtf8(error.what());
}

} // namespace

QString upcomingDateText(const QDateTime& when)
{
    const QDate d = when.date();
    const QTime t = when.time();
    return twoDigits(d.day()) + QLatin1Char('/') + twoDigits(d.month()) + QLatin1Char('/') +
        QString::number(d.year()) + QStringLiteral(" à ") + twoDigits(t.hour()) + QLatin1Char(':') +
        twoDigits(t.minute());
}

QList<PendingCard> pendingCards(const QList<AdminUpcomingRelease>& items)
{
    QList<PendingCard> cards;
    QStringList keys;
    QList<QList<AdminUpcomingRelease>> groups;
    for (const AdminUpcomingRelease& item : items) {
        if (item.status != QLatin1String("PENDING"))
            continue;
        if (item.type != QLatin1String("EPISODE")) {
            cards.append({{item}});
            continue;
        }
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
    if (card.releases.size() <= 4)
        return {};
    return QStringLiteral("+ ") + QString::number(card.releases.size() - 4) + QStringLiteral(" autre(s)");
}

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
}

void UpcomingAdminPanelState::started()
{
    state_.load(container(), clientProvider,
        [](MediaCatalogClient& client) { return client.getAdminUpcoming(platform::localNow); },
        {.describe =
                [](const std::exception_ptr& error) {
                    try {
                        std::rethrow_exception(error);
                    } catch (const std::exception& e) {
                        return QStringLiteral("Impossible de charger les contenus à venir : ") + errorOf(e);
                    } catch (...) {
                        return QStringLiteral("Impossible de charger les contenus à venir : ") +
                            friendlyErrorMessage(error);
                    }
                },
            .shown =
                [this](const AdminUpcomingState& state) {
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
    return int(std::count_if(items_.begin(), items_.end(),
        [](const AdminUpcomingRelease& r) { return r.status == QLatin1String("PENDING"); }));
}

void UpcomingAdminPanelState::showRows()
{
    QList<AdminUpcomingCard> cards;
    for (const PendingCard& card : pendingCards(items_)) {
        AdminUpcomingCard row;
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
    if (current.isValid() && !current.isNull())
        at = current.toDateTime();
    return pickerStart(at, platform::localNow());
}

void UpcomingAdminPanelState::runAction(const QString& id, const QString& action, const QDateTime& date)
{
    runGroupAction({id}, action, date);
}

void UpcomingAdminPanelState::runGroupAction(
    const QStringList& ids, const QString& action, const QDateTime& date)
{
    if (!container() || ids.isEmpty())
        return;
    const bool schedule = action == QLatin1String("schedule");
    if (schedule && !date.isValid())
        return;
    const std::optional<QDateTime> when = schedule ? std::optional<QDateTime>(date) : std::nullopt;
    startDetached(sendActions(this, ids, action, when, ids.size() > 1), lcUi());
}

void UpcomingAdminPanelState::toggleAuto(bool value)
{
    if (container())
        startDetached(sendAutoPublish(this, value), lcUi());
}

// One request at a time; the first failure stops the rest.
QCoro::Task<> UpcomingAdminPanelState::sendActions(QPointer<UpcomingAdminPanelState> page, QStringList ids,
    QString action, std::optional<QDateTime> date, bool group)
{
    ProviderContainer* providers = page->container();
    const auto client = providers->read(clientProvider);
    QString failure;
    bool failed = false;
    int done = 0;
    for (const QString& id : ids) {
        try {
            co_await client->updateUpcomingAction(id, action, date);
        } catch (const std::exception& error) {
            qCWarning(lcUi) << "upcoming action failed:" << error.what();
            failure = errorOf(error);
            failed = true;
        }
        if (failed)
            break;
        ++done;
        if (!page)
            break;
    }
    // What went through is on the server: the viewers' list follows,
    // whether or not the panel is still shown.
    if (done > 0)
        providers->invalidate(upcomingReleasesProvider);
    if (!page)
        co_return;
    if (failed) {
        if (!group) {
            postSnackBar(page, QStringLiteral("Action impossible : ") + failure);
            co_return;
        }
        postSnackBar(page, groupActionStoppedText(done, ids.size(), action, failure));
        if (done > 0)
            page->load();
        co_return;
    }
    page->load();
    postSnackBar(page, group ? groupActionDoneText(ids.size(), action) : actionDoneText(action));
}

QCoro::Task<> UpcomingAdminPanelState::sendAutoPublish(QPointer<UpcomingAdminPanelState> page, bool value)
{
    page->autoPublish_ = value;
    page->saving_ = true;
    emit page->changed();
    const auto client = page->container()->read(clientProvider);
    QString failure;
    bool failed = false;
    try {
        co_await client->setAutoPublishNewMedia(value);
    } catch (const std::exception& error) {
        qCWarning(lcUi) << "auto-publish switch failed:" << error.what();
        failure = errorOf(error);
        failed = true;
    }
    if (!page)
        co_return;
    if (failed) {
        page->autoPublish_ = !value;
        postSnackBar(page, QStringLiteral("Réglage non enregistré : ") + failure);
    }
    page->saving_ = false;
    emit page->changed();
}

} // namespace velmora
