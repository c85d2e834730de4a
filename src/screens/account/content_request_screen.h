#pragma once
// The request search page ("/content-request"): the portal's titles found as
// the viewer types, each with its availability or a "Demander" button.
#include "models/content_request_models.h"
#include "state/screen_load.h"
#include "state/screen_state.h"
#include "state/user_action.h"

#include <QSet>
#include <QString>

namespace velmora {

// What the end of a result row shows.
enum class ResultTrailing { Available, Requested, RequestButton };
ResultTrailing resultTrailing(const ContentSearchResult& result, bool requestedHere);
// "Film · 2021", "Série": the muted line under a found title.
QString resultSubtitle(const ContentSearchResult& result);
// "3/10 épisodes disponibles" for a partly available series with both counts, else "".
QString resultEpisodesLine(const ContentSearchResult& result);

class ContentRequestState : public velmora::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RecordListModel* results READ results CONSTANT)
    // The stored portal token has been read and there is none.
    Q_PROPERTY(bool notConnected READ notConnected NOTIFY changed)
    // Grows with each title requested here: the rows read their trailing part again.
    Q_PROPERTY(int requestedRevision READ requestedRevision NOTIFY changed)
    Q_PROPERTY(QString notConnectedText READ notConnectedText CONSTANT)
    // A request is being sent for some title (each title's button stays enabled).
    Q_PROPERTY(bool requesting READ requesting NOTIFY changed)

public:
    explicit ContentRequestState(QObject* parent = nullptr);

    RecordListModel* results() { return &results_.model(); }
    bool notConnected() const { return notConnected_; }
    int requestedRevision() const { return int(requestedHere_.size()); }
    QString notConnectedText() const;
    int searchCount() const { return searchCounter_; }
    bool requesting() const { return !requests_.busyIds().isEmpty(); }

    // Runs on every change of the search field.
    Q_INVOKABLE void search(const QString& text);
    // Creates a request for the row's title; nothing while that title's request is sent.
    Q_INVOKABLE void request(int row);
    // "available", "requested" or "request" for a shown result.
    Q_INVOKABLE QString trailing(const velmora::ContentSearchResult& result) const;
    Q_INVOKABLE QString subtitle(const velmora::ContentSearchResult& result) const
    {
        return resultSubtitle(result);
    }
    Q_INVOKABLE QString episodesLine(const velmora::ContentSearchResult& result) const
    {
        return resultEpisodesLine(result);
    }
    Q_INVOKABLE void openMine();
    Q_INVOKABLE void back();

signals:
    void changed();

protected:
    void started() override;

private:
    ListLoad<ContentSearchResult> results_;
    bool notConnected_ = false;
    QSet<qint64> requestedHere_;
    int searchCounter_ = 0;
    // One action per title: another title's press sends while one is in flight.
    RecordActions requests_{this};
};

} // namespace velmora
