#include "screens/catalog/announcements_bell.h"

#include "state/announcements.h"

namespace velmora {

QString unreadBadgeText(qint64 unread)
{
    if (unread <= 0)
        return {};
    return unread <= 99 ? QString::number(unread) : QStringLiteral("99+");
}

AnnouncementsBellState::AnnouncementsBellState(QObject* parent)
    : ScreenState(parent)
{ }

QString AnnouncementsBellState::accessibleName() const
{
    return QStringLiteral("Annonces Velmora, %1 non lues").arg(unread_);
}

void AnnouncementsBellState::open()
{
    if (container())
        navigation().push(QStringLiteral("/announcements"));
}

void AnnouncementsBellState::started()
{
    // The last page loaded stays counted while a reload runs or after it failed;
    // 0 until a page was ever loaded.
    watch(announcementsProvider, [this](const AsyncValue<AnnouncementPage>& value) {
        const AnnouncementPage* page = value.dataOrNull();
        if (!page || page->unreadCount == unread_)
            return;
        unread_ = page->unreadCount;
        emit unreadCountChanged();
    });
}

} // namespace velmora
