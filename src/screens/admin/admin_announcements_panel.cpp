/*
 * Shows the administrator's announcements, measures how much of an edit exceeds the message limit,
 * and sends draft, publish and archive requests. list_ follows the provider, and its row signals
 * rebuild rows_, the cards on the page. saveDraft() and act() check their input, then pass a
 * request to run(), which uses the single change_ action. Rows are not edited here after a change:
 * the providers are invalidated and the new state comes back through list_.
 */
#include "screens/admin/admin_announcements_panel.h"

#include "api/media_catalog_client.h"
#include "state/announcements.h"
#include "state/app_state.h"

#include <functional>

namespace velmora {

const FutureProvider<QList<VelmoraAnnouncement>> adminAnnouncementsProvider(
    "adminAnnouncements",
    [](Ref ref) -> QCoro::Task<QList<VelmoraAnnouncement>> {
        const auto client = ref.watch(clientProvider);
        co_return co_await client->getAdminAnnouncements();
    },
    Lifetime::AutoDispose);

void refreshAdminAnnouncements(ProviderContainer& container)
{
    container.invalidate(adminAnnouncementsProvider);
    container.invalidate(announcementsProvider);
}

QString announcementStateLabel(const VelmoraAnnouncement& announcement)
{
    // Tested first because an archived announcement may also carry a publication date.
    if (announcement.archivedAt)
        return QStringLiteral("Archivée");
    if (announcement.publishedAt)
        return QStringLiteral("Publiée");
    return QStringLiteral("Brouillon");
}

// Example with limit 7: "abcdef" becomes "abcXYdef" with the caret at 5. The tail is "def" (3),
// the head "abc" (3), so keep is 1 and [4, 5) is returned: X stays, Y goes.
std::optional<TextSpan> overflowOfEdit(
    const QString& before, const QString& after, qsizetype cursor, qsizetype limit)
{
    if (after.size() <= limit)
        return std::nullopt;
    // What follows the edit is unchanged: the caret marks where it ends.
    qsizetype tail = 0;
    const qsizetype afterCursor = after.size() - cursor;
    if (cursor >= 0 && cursor <= after.size() && afterCursor <= before.size() &&
        QStringView(after).sliced(cursor) == QStringView(before).sliced(before.size() - afterCursor)) {
        tail = afterCursor;
    } else {
        // The caret did not match the texts, so the common end is counted character by character,
        // within the shorter text.
        const qsizetype most = std::min(before.size(), after.size());
        while (tail < most && before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
            ++tail;
    }
    qsizetype head = 0;
    // The head may not reach into the tail. For "aa" becoming "aaa" with the caret at 1, the tail
    // is 2, so the head stays 0 and the insertion is [0, 1).
    const qsizetype mostHead = std::min(before.size(), after.size()) - tail;
    while (head < mostHead && before[head] == after[head])
        ++head;
    const qsizetype insertedEnd = after.size() - tail;
    // Room left for the insertion; 0 when the surrounding text alone already exceeds the limit.
    qsizetype keep = std::max<qsizetype>(0, limit - head - tail);
    qsizetype start = std::min(head + keep, insertedEnd);
    // Never half of a surrogate pair.
    if (start > head && start < insertedEnd && after[start - 1].isHighSurrogate())
        --start;
    if (start < insertedEnd)
        return TextSpan{start, insertedEnd};
    // Nothing inserted took it past the limit (a text set whole): its end goes.
    start = limit;
    // Also reached when an overlong text is shortened: "abcdefgh" cut to "abcdefg" with limit 5
    // has no insertion, so [5, 7) is returned, moved back by one if it would split a pair.
    if (start > 0 && after[start - 1].isHighSurrogate())
        --start;
    return TextSpan{start, after.size()};
}

namespace {
const QString genericFailure = QStringLiteral("Action impossible. Vérifie la connexion et réessaie.");
}

AnnouncementsPanelState::AnnouncementsPanelState(QObject* parent)
    : ScreenState(parent)
    , list_([](const VelmoraAnnouncement& announcement) { return announcement.id; })
{
    connect(&change_, &UserAction::busyChanged, this, &AnnouncementsPanelState::changed);
    // The cards follow the announcements, in place by id.
    connect(&list_, &QAbstractItemModel::dataChanged, this, &AnnouncementsPanelState::showRows);
    connect(&list_, &QAbstractItemModel::rowsInserted, this, &AnnouncementsPanelState::showRows);
    connect(&list_, &QAbstractItemModel::rowsRemoved, this, &AnnouncementsPanelState::showRows);
    connect(&list_, &QAbstractItemModel::rowsMoved, this, &AnnouncementsPanelState::showRows);
}

void AnnouncementsPanelState::started()
{
    bind(list_, adminAnnouncementsProvider);
}

void AnnouncementsPanelState::showRows()
{
    QList<AdminAnnouncementRow> rows;
    rows.reserve(list_.count());
    for (const VelmoraAnnouncement& announcement : list_.records()) {
        const QString state = announcementStateLabel(announcement);
        // The two flags derive from the label: true and true for a draft, false and true once
        // published, false and false once archived. A label reworded in announcementStateLabel()
        // must be reworded here too.
        rows.append({announcement.id, announcement.title, announcement.body, state,
            state == QLatin1String("Brouillon"), state != QStringLiteral("Archivée")});
    }
    rows_.setRecords(rows);
}

QVariantMap AnnouncementsPanelState::messageOverflow(
    const QString& before, const QString& after, int cursor) const
{
    const std::optional<TextSpan> span = overflowOfEdit(before, after, cursor, announcementMessageLimit);
    if (!span)
        return {};
    return {{QStringLiteral("start"), static_cast<int>(span->start)},
        {QStringLiteral("end"), static_cast<int>(span->end)}};
}

void AnnouncementsPanelState::retry()
{
    if (container())
        container()->invalidate(adminAnnouncementsProvider);
}

void AnnouncementsPanelState::saveDraft(
    const QString& title, const QString& message, const QString& image, bool important)
{
    if (!container() || change_.busy())
        return;
    const QString cleanTitle = title.trimmed();
    const QString cleanMessage = message.trimmed();
    const QString cleanImage = image.trimmed();
    if (justSaved_ && cleanTitle.isEmpty() && cleanMessage.isEmpty() && cleanImage.isEmpty())
        return;
    // Any other press ends that state, so a later press on an empty form shows the error again.
    justSaved_ = false;
    if (cleanTitle.isEmpty() || cleanMessage.isEmpty()) {
        errorText_ = genericFailure;
        emit changed();
        return;
    }
    // A blank image field is sent as no image, not as an empty address.
    const std::optional<QString> imageUrl =
        cleanImage.isEmpty() ? std::nullopt : std::optional<QString>(cleanImage);
    const auto client = container()->read(clientProvider);
    auto create = [client, cleanTitle, cleanMessage, important, imageUrl] {
        return client->createAnnouncement(cleanTitle, cleanMessage, important, imageUrl);
    };
    run(std::move(create), true);
}

void AnnouncementsPanelState::act(const QString& id, const QString& action)
{
    // An unknown action is dropped without a message, as is a press while another change runs.
    if (!container() || change_.busy() ||
        (action != QLatin1String("publish") && action != QLatin1String("archive")))
        return;
    const auto client = container()->read(clientProvider);
    run([client, id, action] { return client->announcementAction(id, action); }, false);
}

void AnnouncementsPanelState::run(std::function<QCoro::Task<void>()> work, bool clearsForm)
{
    // Cleared first, so an earlier failure does not stay on screen while the new request runs.
    errorText_.clear();
    emit changed();
    // Taken here so that the always step needs no access to this, which may be gone by then.
    ProviderContainer* providers = container();
    change_.run(std::move(work),
        // The history and every bell of this program follow, whatever became of the panel.
        {.always = [providers] { refreshAdminAnnouncements(*providers); },
            .shown =
                [this, clearsForm] {
                    if (clearsForm) {
                        // Set before the signal, so a press that follows the emptying of the
                        // fields already finds it.
                        justSaved_ = true;
                        emit draftSaved();
                    }
                },
            .failed =
                [this](const std::exception_ptr&) {
                    errorText_ = genericFailure;
                    emit changed();
                }});
}

} // namespace velmora
