#pragma once
// The console's "Chaînes TV" section: the channel list with its filters,
// switch, editor and delete, the M3U import and the HD review. The panel's
// changes are one action, so only one runs at a time; each is followed by a
// reload of the list, and the panel stays busy until that list is read.
#include "screens/admin/tv_bulk_steps.h"
#include "screens/admin/tv_playlist.h"
#include "models/admin_tv_channel.h"
#include "state/record_list_model.h"
#include "state/screen_load.h"
#include "state/screen_state.h"
#include "state/user_action.h"

#include <QCoroTask>
#include <QPointer>
#include <QSet>
#include <QVariantMap>

#include <functional>

namespace velmora {

// Whether a channel passes the search, French and quality filters.
bool channelVisible(const TvChannel& channel, const QString& search, bool french, const QString& quality);
// The editor's fields checked; the record to send, or none when refused.
std::optional<TvChannel> editorRecord(const QVariantMap& fields);

// The loaded channels as a record of our own: a QVariant of bare JSON values
// does not compile with Qt's Windows headers (the JSON type's template
// conversion meets QDebug's operator for the incomplete MSG).
class TvChannelList {
    Q_GADGET

public:
    QList<TvChannel> channels;

    bool operator==(const TvChannelList&) const = default;
};

class TvPanelState : public velmora::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    // The channels as the server listed them: the load's status is the panel's.
    Q_PROPERTY(ValueHolder* channels READ channels CONSTANT)
    // A change runs, or the reload it called for: every other change waits.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // Why the last change or file failed, shown in red under the filters.
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(bool strictImport READ strictImport WRITE setStrictImport NOTIFY changed)
    Q_PROPERTY(QString qualityFilter READ qualityFilter WRITE setQualityFilter NOTIFY changed)
    Q_PROPERTY(bool frenchFilter READ frenchFilter WRITE setFrenchFilter NOTIFY changed)
    Q_PROPERTY(QString reviewCategory READ reviewCategory WRITE setReviewCategory NOTIFY changed)
    Q_PROPERTY(int channelCount READ channelCount NOTIFY changed)
    Q_PROPERTY(QString countLine READ countLine NOTIFY changed)
    // The channels the filters let through, in the loaded order.
    Q_PROPERTY(RecordListModel* visibleChannels READ visibleChannels CONSTANT)
    Q_PROPERTY(bool hasReview READ hasReview NOTIFY changed)
    Q_PROPERTY(int activatableCount READ activatableCount NOTIFY changed)
    Q_PROPERTY(QString reviewSummary READ reviewSummary NOTIFY changed)
    // The report's entries of the chosen category.
    Q_PROPERTY(RecordListModel* visibleReview READ visibleReview CONSTANT)
    Q_PROPERTY(QStringList reviewCategories READ reviewCategoryList CONSTANT)
    Q_PROPERTY(QStringList classifyCategories READ classifyCategoryList CONSTANT)

public:
    explicit TvPanelState(QObject* parent = nullptr);

    ValueHolder* channels() { return &channels_.model(); }
    bool busy() const { return change_.busy() || reloadOfChange_; }
    QString errorText() const { return errorText_; }
    QString statusText() const { return statusText_; }
    bool strictImport() const { return strictImport_; }
    void setStrictImport(bool on);
    QString qualityFilter() const { return qualityFilter_; }
    void setQualityFilter(const QString& filter);
    bool frenchFilter() const { return frenchFilter_; }
    void setFrenchFilter(bool on);
    QString reviewCategory() const { return reviewCategory_; }
    void setReviewCategory(const QString& category);
    int channelCount() const { return static_cast<int>(channelList().size()); }
    QString countLine() const;
    RecordListModel* visibleChannels() { return &visibleChannels_; }
    bool hasReview() const { return !review_.isEmpty(); }
    int activatableCount() const;
    QString reviewSummary() const;
    RecordListModel* visibleReview() { return &visibleReview_; }
    QStringList reviewCategoryList() const { return reviewCategories; }
    QStringList classifyCategoryList() const { return classifyCategories; }

    Q_INVOKABLE void setSearchText(const QString& text);
    Q_INVOKABLE void reload();
    Q_INVOKABLE void setActive(const QString& id, bool on);
    // The editor's starting texts for the channel with this id; "" for a new channel.
    Q_INVOKABLE QVariantMap editorValues(const QString& id) const;
    // False (and the snack bar) when a check fails. The editor stays open
    // until channelSaved; a refusal shows in the error line, the fields kept.
    // id "" creates a channel; a channel gone meanwhile is not recreated.
    Q_INVOKABLE bool save(const QString& id, const QVariantMap& fields);
    Q_INVOKABLE void remove(const QString& id);

    Q_INVOKABLE void importM3u();
    Q_INVOKABLE void confirmImport(const QString& rightsNote);
    Q_INVOKABLE void loadHdReview();
    // The classify dialog's text for the report's entry with this id, empty
    // when it cannot open.
    Q_INVOKABLE QVariantMap classifyPrompt(const QString& id) const;
    Q_INVOKABLE void classify(const QString& id, const QString& category);
    Q_INVOKABLE void activateReviewedHd();
    // Activates the channels the dialog counted; when the eligible ones
    // changed meanwhile, asks again with the new count instead.
    Q_INVOKABLE void confirmActivation();

signals:
    void changed();
    void busyChanged();
    // The playlist was read: the dialog asks for the rights note.
    void importReady(int count, const QString& preview);
    void activationReady(int count);
    // The editor's save went through and the list was read again.
    void channelSaved();

protected:
    void started() override;

private:
    // A change sent, then the list reloaded; `done` says what it did once
    // that list is read. Nothing while another change runs.
    void runChange(std::function<QCoro::Task<>()> work, std::function<void()> done = {});
    void loadStatusChanged();
    void setError(const QString& text);
    void setStatus(const QString& text);
    // A bulk step's progress, "<step> : <done> / <total>", while the panel lives.
    ProgressShown progressLine(const QString& step);
    // The loaded channels, in server order (shared, not copied).
    QList<TvChannel> channelList() const;
    int rowOf(const QString& id) const;
    const TvChannel* reviewEntry(const QString& id) const;
    void showRows();
    void playlistRead(const QString& path, const std::variant<PlaylistWalk, QString>& result);

    ValueLoad<TvChannelList> channels_;
    UserAction change_{this};
    bool reloadOfChange_ = false; // the reload in flight follows a change
    std::function<void()> afterReload_; // the change's message, once its reload is read
    QString qualityFilter_ = QStringLiteral("Toutes");
    QString searchText_;
    bool frenchFilter_ = false;
    bool strictImport_ = true;
    QList<TvChannel> review_;
    ListModelOf<AdminTvChannelRow> visibleChannels_{[](const AdminTvChannelRow& r) { return r.id; }};
    ListModelOf<AdminTvReviewRow> visibleReview_{[](const AdminTvReviewRow& r) { return r.id; }};
    QString reviewCategory_ = QStringLiteral("Autres");
    QString errorText_;
    QString statusText_;
    QList<TvChannel> pendingImport_;
    QStringList pendingActivation_; // the ids the activation dialog counted
};

} // namespace velmora
