/*
 * Reads one announcement, or a page of them by handing each entry to the announcement's own
 * reader.
 */
#include "models/announcement.h"

#include "utils/json_reader.h"

namespace velmora {

VelmoraAnnouncement VelmoraAnnouncement::fromJson(const JsonObject& json)
{
    VelmoraAnnouncement announcement;
    announcement.id = json.requiredString("id");
    announcement.title = json.requiredString("title");
    announcement.body = json.requiredString("body");
    announcement.important = json.isTrue("important");
    announcement.read = json.isTrue("read");
    announcement.imageUrl = json.optionalString("imageUrl");
    announcement.mediaItemId = json.optionalString("mediaItemId");
    announcement.publishedAt = json.lenientDateTime("publishedAt", DateZone::AsWritten);
    announcement.archivedAt = json.lenientDateTime("archivedAt", DateZone::AsWritten);
    return announcement;
}

AnnouncementPage AnnouncementPage::fromJson(const JsonObject& json)
{
    AnnouncementPage page;
    page.announcements = json.list("announcements", &VelmoraAnnouncement::fromJson);
    // Taken from the server, not counted from this page's entries, which may be just a part of the
    // announcements.
    page.unreadCount = json.requiredTruncated("unreadCount");
    // Left empty when missing: a default of 0 would read as an offset to load from.
    page.nextOffset = json.optionalTruncated("nextOffset");
    return page;
}

} // namespace velmora
