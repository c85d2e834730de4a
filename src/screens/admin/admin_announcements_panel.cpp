#include "screens/admin/admin_announcements_panel.h"

#include "api/media_catalog_client.h"
#include "state/announcements.h"
#include "state/app_state.h"
#include "utils/log.h"
#include "utils/start_detached.h"

#include <QPointer>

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
    if (announcement.archivedAt)
        return QStringLiteral("Archivée");
    if (announcement.publishedAt)
        return QStringLiteral("Publiée");
    return QStringLiteral("Brouillon");
}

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
        const qsizetype most = std::min(before.size(), after.size());
        while (tail < most && before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
            ++tail;
    }
    qsizetype head = 0;
    const qsizetype mostHead = std::min(before.size(), after.size()) - tail;
    while (head < mostHead && before[head] == after[head])
        ++head;
    const qsizetype insertedEnd = after.size() - tail;
    qsizetype keep = std::max<qsizetype>(0, limit - head - tail);
    qsizetype start = std::min(head + keep, insertedEnd);
    // Never half of a surrogate pair.
    if (start > head && start < insertedEnd && after[start - 1].isHighSurrogate())
        --start;
    if (start < insertedEnd)
        return TextSpan{start, insertedEnd};
    // Nothing inserted took it past the limit (a text set whole): its end goes.
    start = limit;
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
    if (!container())
        return;
    const QString cleanTitle = title.trimmed();
    const QString cleanMessage = message.trimmed();
    if (cleanTitle.isEmpty() || cleanMessage.isEmpty()) {
        errorText_ = genericFailure;
        emit changed();
        return;
    }
    const QString cleanImage = image.trimmed();
    const std::optional<QString> imageUrl =
        cleanImage.isEmpty() ? std::nullopt : std::optional<QString>(cleanImage);
    const auto client = container()->read(clientProvider);
    startDetached(send(
                      this,
                      [client, cleanTitle, cleanMessage, important, imageUrl]() {
                          return client->createAnnouncement(cleanTitle, cleanMessage, important, imageUrl);
                      },
                      true),
        lcUi());
}

void AnnouncementsPanelState::act(const QString& id, const QString& action)
{
    if (!container() || (action != QLatin1String("publish") && action != QLatin1String("archive")))
        return;
    const auto client = container()->read(clientProvider);
    startDetached(send(
                      this, [client, id, action]() { return client->announcementAction(id, action); }, false),
        lcUi());
}

QCoro::Task<> AnnouncementsPanelState::send(
    QPointer<AnnouncementsPanelState> page, std::function<QCoro::Task<void>()> action, bool clearsForm)
{
    page->busy_ = true;
    page->errorText_.clear();
    emit page->changed();
    ProviderContainer* container = page->container();
    bool ok = true;
    try {
        co_await action();
    } catch (const std::exception& error) {
        qCWarning(lcUi) << "announcement change failed:" << error.what();
        ok = false;
    }
    if (ok)
        refreshAdminAnnouncements(*container);
    if (!page)
        co_return;
    if (!ok)
        page->errorText_ = genericFailure;
    else if (clearsForm)
        emit page->draftSaved();
    page->busy_ = false;
    emit page->changed();
}

} // namespace velmora
