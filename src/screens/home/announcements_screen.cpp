/*
 * Shows the announcements as one list made of a reloadable first page and older pages fetched by
 * offset. The provider feeds page_, loadMore() and loadPage() extend further_ and storedNext_, and
 * the merged result goes to entries_. A refresh, a changed client or an announcement marked read
 * drops the older pages and cancels the one still loading. The dialog's state marks an
 * announcement read and invalidates the same provider, which makes the list reload.
 */
#include "screens/home/announcements_screen.h"

#include "api/media_catalog_client.h"
#include "state/announcements.h"
#include "state/app_state.h"
#include "utils/log.h"
#include "utils/start_detached.h"

#include <QPointer>
#include <QSet>

#include <algorithm>

namespace velmora {

QList<VelmoraAnnouncement> announcementEntries(
    const QList<VelmoraAnnouncement>& firstPage, const QList<VelmoraAnnouncement>& further)
{
    // The first page goes in first, so its fresher copy wins over an older one with the same id:
    // [a, b] and [b, c] give [a, b, c].
    QList<VelmoraAnnouncement> entries;
    QSet<QString> seen;
    for (const auto* list : {&firstPage, &further})
        for (const VelmoraAnnouncement& announcement : *list)
            if (!seen.contains(announcement.id)) {
                seen.insert(announcement.id);
                entries.append(announcement);
            }
    return entries;
}

std::optional<qint64> announcementsNextOffset(
    const AnnouncementPage& firstPage, bool hasFurther, std::optional<qint64> storedNext)
{
    // With further pages, an empty storedNext means the end was reached. Falling back to the first
    // page's offset there would load the second page again.
    return hasFurther ? storedNext : firstPage.nextOffset;
}

QString unreadHeading(qint64 unread)
{
    return QString::number(unread) + QStringLiteral(" annonce(s) non lue(s)");
}

std::optional<double> announcementScrollTarget(
    int key, double position, double contentHeight, double viewHeight)
{
    double step = 0;
    if (key == Qt::Key_Down)
        step = 120;
    else if (key == Qt::Key_Up)
        step = -120;
    else
        return std::nullopt;
    // A body shorter than its view gives 0, which keeps the upper bound of the clamp from dropping
    // below the lower one.
    const double end = std::max(0.0, contentHeight - viewHeight);
    // With a height of 900 in a view of 400 the end is 500: Down moves 50 to 170, but 450 only to
    // 500.
    const double target = std::clamp(position + step, 0.0, end);
    // qFuzzyCompare compares relatively and does not work against 0, hence the 1 added to both
    // sides. Up at position 0 thus returns none.
    if (qFuzzyCompare(target + 1, position + 1))
        return std::nullopt;
    return target;
}

AnnouncementsState::AnnouncementsState(QObject* parent)
    : ScreenState(parent)
    , entries_([](const VelmoraAnnouncement& a) { return a.id; })
{
    // "Annonces indisponibles. Réessayer": the first page again.
    entries_.setRetry([this] {
        if (container())
            container()->invalidate(announcementsProvider);
    });
}

std::optional<qint64> AnnouncementsState::nextOffset() const
{
    if (!page_)
        return std::nullopt;
    return announcementsNextOffset(*page_, !further_.isEmpty(), storedNext_);
}

QList<VelmoraAnnouncement> AnnouncementsState::shownEntries() const
{
    // further_ cannot fill before page_, because nextOffset() gives loadMore() no offset without
    // it.
    return page_ ? announcementEntries(page_->announcements, further_) : QList<VelmoraAnnouncement>();
}

void AnnouncementsState::started()
{
    watch(announcementsProvider, [this](const AsyncValue<AnnouncementPage>& value) {
        // A reload keeps the last page shown until the new one arrives.
        if (value.hasData())
            page_ = value.data();
        entries_.setRecords(shownEntries());
        entries_.setStatus(viewStatusOf(value));
        emit changed();
    });
    watch(clientProvider, [this](const std::shared_ptr<MediaCatalogClient>& client) {
        // Another profile or token: the older pages were someone else's.
        const bool same = !client_.owner_before(client) && !client.owner_before(client_);
        // On the first value client_ is still empty and would look like a change; clientSeen_
        // prevents that.
        if (clientSeen_ && !same) {
            dropFurther();
            rebuild();
        }
        client_ = client;
        clientSeen_ = true;
    });
}

void AnnouncementsState::dropFurther()
{
    further_.clear();
    storedNext_.reset();
    // A page still on its way belongs to what was just dropped.
    moreRequest_.cancel();
    // Reset here because a cancelled loadPage() returns before it reaches its own reset.
    loadingMore_ = false;
}

void AnnouncementsState::rebuild()
{
    entries_.setRecords(shownEntries());
    emit changed();
}

void AnnouncementsState::refresh()
{
    if (!container())
        return;
    dropFurther();
    moreError_.clear();
    rebuild();
    container()->invalidate(announcementsProvider);
}

void AnnouncementsState::loadMore()
{
    const std::optional<qint64> offset = nextOffset();
    // The offset moves only once a page has arrived, so a second call during a load would ask for
    // the same page again.
    if (!container() || !offset || loadingMore_)
        return;
    loadingMore_ = true;
    moreError_.clear();
    rebuild();
    const auto client = container()->read(clientProvider);
    // The coroutine gets the client as a shared pointer, which keeps it alive for the request even
    // if the provider switches to another one.
    startDetached(loadPage(this, moreRequest_.next(), client, *offset), lcUi());
}

void AnnouncementsState::detailClosed(bool read)
{
    if (!read || !container())
        return;
    // Back to the first page, read again; the error text of the last page
    // stays. A read whose dialog was left before the answer reloads by itself.
    dropFurther();
    rebuild();
    container()->invalidate(announcementsProvider);
}

void AnnouncementsState::back()
{
    if (!navigation().back())
        navigation().go(QStringLiteral("/"));
}

AnnouncementDetailState::AnnouncementDetailState(QObject* parent)
    : ScreenState(parent)
{
    connect(&read_, &UserAction::busyChanged, this, &AnnouncementDetailState::changed);
}

void AnnouncementDetailState::setAnnouncement(const VelmoraAnnouncement& announcement)
{
    // Setting an equal announcement again leaves a running request and its error text alone.
    if (announcement_ == announcement)
        return;
    announcement_ = announcement;
    // Without this, the answer for the previous announcement could emit markedRead or show its
    // error on the new one.
    read_.drop();
    errorText_.clear();
    emit announcementChanged();
    emit changed();
}

void AnnouncementDetailState::markRead()
{
    if (!container() || read_.busy())
        return;
    errorText_.clear();
    emit changed();
    const auto client = container()->read(clientProvider);
    // Taken out as a plain pointer so that the always handler does not need this state, which may
    // be gone by then.
    ProviderContainer* providers = container();
    read_.run([client, id = announcement_.id] { return client->readAnnouncement(id); },
        // The list and the bell's count are stale however the dialog was left.
        {.always = [providers] { providers->invalidate(announcementsProvider); },
            .shown = [this] { emit markedRead(); },
            .failed =
                [this](const std::exception_ptr&) {
                    errorText_ = QStringLiteral("Lecture non enregistrée. Réessaie.");
                    emit changed();
                }});
}

// Static and given a QPointer, because the page can be destroyed while the request is awaited. No
// member may be touched before the check that follows the wait.
QCoro::Task<> AnnouncementsState::loadPage(QPointer<AnnouncementsState> page, LatestRequest::Ticket ticket,
    std::shared_ptr<MediaCatalogClient> client, qint64 offset)
{
    std::optional<AnnouncementPage> loaded;
    try {
        loaded = co_await client->getAnnouncements(offset);
    } catch (const std::exception& error) {
        qCWarning(lcUi) << "announcements page failed:" << error.what();
    }
    // A stale answer leaves loadingMore_ alone too, since the flag may already belong to a newer
    // request.
    if (!page || !ticket.isLatest())
        co_return;
    if (loaded) {
        page->further_.append(loaded->announcements);
        page->storedNext_ = loaded->nextOffset;
    } else {
        page->moreError_ = QStringLiteral("Chargement impossible. Réessaie.");
    }
    page->loadingMore_ = false;
    page->rebuild();
}

} // namespace velmora
