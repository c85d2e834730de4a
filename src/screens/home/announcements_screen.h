#pragma once
// The announcements page ("/announcements"): the first page of announcements,
// the older ones loaded on demand below it, and the dialog that shows one
// announcement whole and marks it read.
#include "models/announcement.h"
#include "state/latest_request.h"
#include "state/screen_state.h"
#include "state/user_action.h"

#include <QCoroTask>
#include <QPointer>

#include <memory>
#include <optional>

namespace velmora {

class MediaCatalogClient;

// The first page's announcements then the further ones, each id once (its
// first place wins).
QList<VelmoraAnnouncement> announcementEntries(
    const QList<VelmoraAnnouncement>& firstPage, const QList<VelmoraAnnouncement>& further);
// Where the next page starts: the last further page's offset once there are
// further announcements, else the first page's.
std::optional<qint64> announcementsNextOffset(
    const AnnouncementPage& firstPage, bool hasFurther, std::optional<qint64> storedNext);
// "3 annonce(s) non lue(s)"
QString unreadHeading(qint64 unread);

// The body's arrow scroll: 120 px a press, within the range; none when the
// position would not move (the key then moves the focus on).
std::optional<double> announcementScrollTarget(
    int key, double position, double contentHeight, double viewHeight);

class AnnouncementsState : public velmora::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RecordListModel* entries READ entries CONSTANT)
    Q_PROPERTY(QString heading READ heading NOTIFY changed)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY changed)
    Q_PROPERTY(bool loadingMore READ loadingMore NOTIFY changed)
    Q_PROPERTY(QString moreErrorText READ moreErrorText NOTIFY changed)

public:
    explicit AnnouncementsState(QObject* parent = nullptr);

    RecordListModel* entries() { return &entries_; }
    QString heading() const { return page_ ? unreadHeading(page_->unreadCount) : QString(); }
    std::optional<qint64> nextOffset() const;
    bool hasMore() const { return !entries_.failed() && nextOffset().has_value(); }
    bool loadingMore() const { return loadingMore_; }
    QString moreErrorText() const { return moreError_; }

    // Drops the older pages and reloads the first one.
    Q_INVOKABLE void refresh();
    // Loads the page after the last one shown.
    Q_INVOKABLE void loadMore();
    // The detail dialog closed; after a read, back to the first page, reloaded.
    Q_INVOKABLE void detailClosed(bool read);
    Q_INVOKABLE void back();

    QList<VelmoraAnnouncement> shownEntries() const;

signals:
    void changed();

protected:
    void started() override;

private:
    static QCoro::Task<> loadPage(QPointer<AnnouncementsState> page, LatestRequest::Ticket ticket,
        std::shared_ptr<MediaCatalogClient> client, qint64 offset);
    void dropFurther();
    void rebuild();

    std::optional<AnnouncementPage> page_;
    QList<VelmoraAnnouncement> further_;
    std::optional<qint64> storedNext_;
    bool loadingMore_ = false;
    QString moreError_;
    LatestRequest moreRequest_;
    std::weak_ptr<MediaCatalogClient> client_;
    bool clientSeen_ = false;
    ListModelOf<VelmoraAnnouncement> entries_;
};

// The dialog of one announcement: "J’ai lu" asks the server to mark it read.
class AnnouncementDetailState : public velmora::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(velmora::VelmoraAnnouncement announcement READ announcement WRITE setAnnouncement NOTIFY
            announcementChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)

public:
    explicit AnnouncementDetailState(QObject* parent = nullptr);

    VelmoraAnnouncement announcement() const { return announcement_; }
    void setAnnouncement(const VelmoraAnnouncement& announcement);
    bool saving() const { return read_.busy(); }
    QString errorText() const { return errorText_; }

    Q_INVOKABLE void markRead();
    // The dialog closed another way: a late answer changes nothing.
    Q_INVOKABLE void cancel() { read_.drop(); }
    // -1 when the key does not move the body.
    Q_INVOKABLE double scrollTo(int key, double position, double contentHeight, double viewHeight) const
    {
        return announcementScrollTarget(key, position, contentHeight, viewHeight).value_or(-1);
    }

signals:
    void announcementChanged();
    void changed();
    void markedRead();

protected:
    void started() override { }

private:
    VelmoraAnnouncement announcement_;
    QString errorText_;
    UserAction read_{this};
};

} // namespace velmora
