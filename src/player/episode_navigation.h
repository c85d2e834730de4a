#pragma once
// What the player knows of the title's structure and of what comes after it:
// the chapters (the catalog's, else the engine's), the skip-intro target, the
// next-episode card, the moves to the previous or next episode and the end of
// playback. It follows the session it is given.
#include "player/player_features.h"
#include "player/player_state.h"
#include "state/record_list_model.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace velmora {

class EpisodeNavigation : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(velmora::PlayerState* session READ session WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(velmora::RecordListModel* chapters READ chapterModel CONSTANT)
    Q_PROPERTY(bool hasIntroTarget READ hasIntroTarget NOTIFY introTargetChanged)
    Q_PROPERTY(bool showNextEpisodeCard READ nextCardShown NOTIFY nextCardChanged)
    Q_PROPERTY(QString nextEpisodeLine READ nextEpisodeLine NOTIFY episodesChanged)
    Q_PROPERTY(QString nextEpisodeStill READ nextEpisodeStill NOTIFY episodesChanged)
    Q_PROPERTY(bool hasEpisodeList READ hasEpisodeList NOTIFY episodesChanged)
    Q_PROPERTY(bool hasNext READ hasNext NOTIFY episodesChanged)
    Q_PROPERTY(bool hasPrevious READ hasPrevious NOTIFY episodesChanged)

public:
    explicit EpisodeNavigation(QObject* parent = nullptr);
    ~EpisodeNavigation() override;

    PlayerState* session() const { return session_; }
    void setSession(PlayerState* session);

    RecordListModel* chapterModel() { return &chapterModel_; }
    const QList<player::Chapter>& chapters() const { return chapters_; }
    std::optional<qint64> introSkipTarget() const { return introSkipTarget_; }
    bool hasIntroTarget() const { return introSkipTarget_.has_value(); }
    bool nextCardShown() const { return showNextEpisodeCard_; }
    bool hasEpisodeList() const;
    bool hasNext() const;
    bool hasPrevious() const;
    QString nextEpisodeLine() const;
    QString nextEpisodeStill() const;
    bool changingEpisode() const { return changingEpisode_; }

    QCoro::Task<> loadChapters();
    QCoro::Task<> goToEpisode(int index, bool manualSkip = false);
    QCoro::Task<> skipToNextEpisode();
    QCoro::Task<> onPlaybackCompleted();
    // The part of the position listener that follows the chapters and the end.
    void checkPosition(qint64 positionMs);

    Q_INVOKABLE void skipIntro();
    Q_INVOKABLE void previousEpisode();
    Q_INVOKABLE void nextEpisode();
    Q_INVOKABLE void openNextEpisode(); // the card's action
    Q_INVOKABLE void chooseChapter(int row);

signals:
    void sessionChanged();
    void introTargetChanged();
    void nextCardChanged();
    void episodesChanged();

private:
    QCoro::Task<> changeEpisode(int index, bool manualSkip);
    void setChapters(QList<player::Chapter> chapters);
    void follow();

    QPointer<PlayerState> session_;
    QList<QMetaObject::Connection> connections_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    QList<player::Chapter> chapters_;
    ListModelOf<player::Chapter> chapterModel_;
    std::optional<qint64> introSkipTarget_;
    bool showNextEpisodeCard_ = false;
    bool changingEpisode_ = false;
};

} // namespace velmora
