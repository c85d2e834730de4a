#pragma once
// The announcements bell: the unread count of the first page of announcements
// on a badge; it opens the announcements page.
#include "state/screen_state.h"

namespace velmora {

// The badge's text: the count up to 99, then "99+"; empty (no badge) at 0.
QString unreadBadgeText(qint64 unread);

class AnnouncementsBellState : public velmora::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qint64 unreadCount READ unreadCount NOTIFY unreadCountChanged)
    Q_PROPERTY(QString badgeText READ badgeText NOTIFY unreadCountChanged)
    Q_PROPERTY(QString accessibleName READ accessibleName NOTIFY unreadCountChanged)

public:
    explicit AnnouncementsBellState(QObject* parent = nullptr);

    qint64 unreadCount() const { return unread_; }
    QString badgeText() const { return unreadBadgeText(unread_); }
    QString accessibleName() const;

    // Pushes the announcements page; back returns to the page with the bell.
    Q_INVOKABLE void open();

signals:
    void unreadCountChanged();

protected:
    void started() override;

private:
    qint64 unread_ = 0;
};

} // namespace velmora
