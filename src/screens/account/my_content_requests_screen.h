#pragma once
// The viewer's own content requests ("/content-request/mine"), each with its
// status, read from the portal when the page opens and on each pull.
#include "models/content_request_models.h"
#include "state/screen_load.h"
#include "state/screen_state.h"

#include <QColor>
#include <QString>

namespace velmora {

// "Film · 2020 · demandé le 31/12/2025": type, year when known, and the
// request's date as its text gives it (no local-time conversion).
QString myRequestSubtitle(const ContentRequestItem& item);

struct ContentRequestStatusLook {
    QString label;
    QColor colour;
};
// The French label and colour of a request status; an unknown one shows as is, in gold.
ContentRequestStatusLook contentRequestStatusLook(const QString& status);

// What ContentRequestStatusChip.qml draws.
class ContentRequestStatus : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE QString label(const QString& status) const { return contentRequestStatusLook(status).label; }
    Q_INVOKABLE QColor colour(const QString& status) const { return contentRequestStatusLook(status).colour; }
};

class MyContentRequestsState : public velmora::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RecordListModel* items READ items CONSTANT)
    Q_PROPERTY(QString emptyText READ emptyText CONSTANT)

public:
    explicit MyContentRequestsState(QObject* parent = nullptr);

    RecordListModel* items() { return &items_.model(); }
    QString emptyText() const;

    // Reads the viewer's requests again (the pull-to-refresh).
    Q_INVOKABLE void load();
    Q_INVOKABLE QString subtitle(const velmora::ContentRequestItem& item) const
    {
        return myRequestSubtitle(item);
    }
    Q_INVOKABLE void back();

signals:

protected:
    void started() override;

private:
    ListLoad<ContentRequestItem> items_;
};

} // namespace velmora
