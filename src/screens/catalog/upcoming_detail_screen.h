#pragma once
// The preview page of an announced title ("/upcoming/:id"): poster, title,
// facts, overview, the date it becomes available, its seasons and cast. It
// plays nothing and leads only back.
#include "models/media_models.h"
#include "models/media_models_lists.h"
#include "state/record_list_model.h"
#include "state/screen_load.h"
#include "state/screen_state.h"

#include <QDateTime>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace velmora {

// The page's background: the backdrop darkened at 35 %, else the poster or
// the release's image darkened at 45 % and blurred; none without any.
struct UpcomingBackground {
    std::optional<QString> url;
    double darken = 0;
    bool blurred = false;
    friend bool operator==(const UpcomingBackground&, const UpcomingBackground&) = default;
};
UpcomingBackground upcomingBackground(const ItemDetail& detail, const UpcomingRelease& release);

// The subtitle line: only an episode's, when it has one.
std::optional<QString> upcomingSubtitle(const UpcomingRelease& release);
// Year, running time, then the first two genres.
QStringList upcomingChips(const ItemDetail& detail);
// "Disponible sur Velmora le dd/MM/yyyy à HH:mm".
QString availabilityText(const QDateTime& availableAt);
// "1 épisode", "2 épisodes".
QString episodeCountText(qsizetype count);
// Below 700 px the header stacks the poster above the text.
bool isUpcomingNarrow(double width);

class UpcomingDetailState : public velmora::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    // The route's UpcomingRelease, set before the state starts.
    Q_PROPERTY(QVariant release READ release WRITE setRelease NOTIFY inputsChanged)

    // The preview's load: its status is the page's.
    Q_PROPERTY(ValueHolder* preview READ preview CONSTANT)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString posterUrl READ posterUrl NOTIFY changed)
    Q_PROPERTY(QString backgroundUrl READ backgroundUrl NOTIFY changed)
    Q_PROPERTY(double backgroundDarken READ backgroundDarken NOTIFY changed)
    Q_PROPERTY(bool backgroundBlurred READ backgroundBlurred NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(QStringList chips READ chips NOTIFY changed)
    Q_PROPERTY(QString overview READ overview NOTIFY changed)
    Q_PROPERTY(QString availability READ availability NOTIFY inputsChanged)
    // A series' seasons, in order; none for a film.
    Q_PROPERTY(RecordListModel* seasons READ seasons CONSTANT)
    Q_PROPERTY(RecordListModel* cast READ cast CONSTANT)

public:
    explicit UpcomingDetailState(QObject* parent = nullptr);

    QVariant release() const { return QVariant::fromValue(release_); }
    void setRelease(const QVariant& release);

    ValueHolder* preview() { return &preview_.model(); }
    QString title() const;
    QString posterUrl() const;
    QString backgroundUrl() const;
    double backgroundDarken() const;
    bool backgroundBlurred() const;
    QString subtitle() const;
    QStringList chips() const;
    QString overview() const;
    QString availability() const;
    RecordListModel* seasons() { return &seasons_; }
    RecordListModel* cast() { return &cast_; }

    Q_INVOKABLE QString episodeCount(int count) const { return episodeCountText(count); }
    Q_INVOKABLE bool narrow(double width) const { return isUpcomingNarrow(width); }
    Q_INVOKABLE void back();

signals:
    void inputsChanged();
    void changed();

protected:
    void started() override;

private:
    void showRows();

    UpcomingRelease release_;
    ValueLoad<ItemDetail> preview_;
    std::optional<ItemDetail> detail_;
    ListModelOf<SeasonInfo> seasons_{[](const SeasonInfo& s) { return QString::number(s.seasonNumber); }};
    ListModelOf<CastMember> cast_{[](const CastMember& c) { return c.name; }};
};

} // namespace velmora
