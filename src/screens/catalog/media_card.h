#pragma once
// The poster card's administrator actions (refresh, identify, edit, lock, copy
// the path, delete) and what they leave on the card: a busy flag and poster,
// match-status and lock overrides. The state is kept per item id by the page
// that shows the cards, so a cell that shows another item never inherits it
// and a card rebuilt after scrolling finds it again.
#include "models/admin_models.h"
#include "models/admin_result_models.h"
#include "models/media_models.h"
#include "state/user_action.h"

#include <QCoroTask>
#include <QtQml/qqmlregistration.h>
#include <QHash>
#include <QObject>
#include <QVariant>

#include <memory>
#include <optional>

namespace velmora {

class ProviderContainer;
class ScreenState;

// What the card's actions reach: the catalog server, the clipboard and the
// lists to invalidate. The server calls read the current client when called.
class MediaCardBackend {
public:
    virtual ~MediaCardBackend() = default;
    virtual QCoro::Task<std::optional<QString>> refreshItemMetadata(QString id) = 0;
    virtual QCoro::Task<RescanSummary> rescanSeriesEpisodes(QString id) = 0;
    virtual QCoro::Task<void> applyItemMatch(QString id, TmdbCandidate candidate) = 0;
    virtual QCoro::Task<void> setItemLocked(QString id, bool locked) = 0;
    virtual QCoro::Task<std::optional<QString>> getItemPath(QString id) = 0;
    virtual QCoro::Task<void> deleteItem(QString id) = 0;
    // False when the text could not be placed on the clipboard.
    virtual bool copyText(const QString& text) = 0;
    // The library summaries and every library list; with the item, its detail too.
    virtual void invalidateLists(const QString& id, bool withDetail) = 0;
};

// The backend of the running application: the container's client, the system
// clipboard and the container's providers.
std::unique_ptr<MediaCardBackend> makeMediaCardBackend(ProviderContainer& container);

// "Actualisé" message of a refresh: the counts as "<n> ajouté(s)", "<n> supprimé(s)".
QString mediaCardRefreshMessage(const QString& title, qint64 added, qint64 removed);

class MediaCardController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the page that shows the cards")
    // Bumped at every change of a card's state: bindings read it first.
    Q_PROPERTY(int revision READ revision NOTIFY changed)
    Q_PROPERTY(bool admin READ admin NOTIFY adminChanged)

public:
    // The page's state: the actions run on its per-record helper, one per
    // item, so another card acts while one card's action runs.
    explicit MediaCardController(ScreenState* owner);
    ~MediaCardController() override;

    void setBackend(std::unique_ptr<MediaCardBackend> backend);
    void setAdmin(bool admin);
    bool admin() const { return admin_; }
    int revision() const { return revision_; }

    struct CardState {
        bool busy = false;
        bool running = false; // an action with busy has not ended yet
        bool keepOverlay = false; // deleted: busy until the reloaded list drops it
        std::optional<QString> posterOverride;
        std::optional<QString> matchStatusOverride;
        std::optional<bool> lockOverride;
    };
    CardState stateOf(const QString& id) const { return states_.value(id); }

    // What the card shows for the item, overrides first. `item` is a LibraryItem.
    Q_INVOKABLE bool busy(const QString& id) const { return states_.value(id).busy; }
    Q_INVOKABLE QString posterUrl(const QVariant& item) const;
    // The poster address to load (the smaller TMDB width).
    Q_INVOKABLE QString posterSource(const QVariant& item) const;
    Q_INVOKABLE QString matchStatus(const QVariant& item) const;
    Q_INVOKABLE bool isLocked(const QVariant& item) const;
    Q_INVOKABLE bool needsReview(const QVariant& item) const;
    Q_INVOKABLE QString lockText(const QVariant& item) const;
    Q_INVOKABLE QString lockSubtitle(const QVariant& item) const;
    Q_INVOKABLE QString deleteMessage(const QVariant& item) const;

    // The actions. Each reports itself in a snack bar.
    Q_INVOKABLE void refresh(const QVariant& item);
    Q_INVOKABLE void applyMatch(const QVariant& item, const QVariant& candidate);
    Q_INVOKABLE void metadataSaved(const QVariant& item);
    Q_INVOKABLE void toggleLock(const QVariant& item);
    Q_INVOKABLE void copyPath(const QVariant& item);
    Q_INVOKABLE void deleteConfirmed(const QVariant& item);

    // The page's list was loaded again: a card whose action has ended (a
    // deleted item still listed) drops its busy overlay.
    void listReloaded();

    // For C++ callers.
    void refresh(const LibraryItem& item);
    void applyMatch(const LibraryItem& item, const TmdbCandidate& candidate);
    void metadataSaved(const LibraryItem& item);
    void toggleLock(const LibraryItem& item);
    void copyPath(const LibraryItem& item);
    void deleteConfirmed(const LibraryItem& item);

signals:
    void changed();
    void adminChanged();

private:
    bool startBusy(const QString& id);
    // An item's action ended, shown or not.
    void actionsEnded();
    void touch();
    bool isLockedNow(const LibraryItem& item) const;

    std::unique_ptr<MediaCardBackend> backend_;
    RecordActions actions_;
    // Copying a path never makes the card busy; a second copy meanwhile does nothing.
    RecordActions paths_;
    QHash<QString, CardState> states_;
    bool admin_ = false;
    int revision_ = 0;
};

} // namespace velmora
