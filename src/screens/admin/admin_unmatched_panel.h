#pragma once
// The console's "À vérifier" section: items without a reliable TMDB match,
// retried automatically or identified by hand.
#include "models/admin_models.h"
#include "models/media_models.h"
#include "state/record_list_model.h"
#include "state/screen_load.h"
#include "state/screen_state.h"
#include "state/user_action.h"

#include <QCoroTask>
#include <QPointer>

#include <optional>

namespace velmora {

// "0 titre sans reconnaissance fiable", "2 titres …".
QString unmatchedCountText(qint64 count);

// What one row's action ended with.
struct UnmatchedOutcome {
    bool removed = false; // the row goes and the catalog views are refreshed
    QString message;
};
// A retry: a poster address means the server found its match.
UnmatchedOutcome refreshOutcome(const QString& title, bool failed, const std::optional<QString>& posterUrl);
UnmatchedOutcome applyOutcome(const QString& title, bool failed);

class UnmatchedPanelState : public velmora::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RecordListModel* items READ items CONSTANT)
    Q_PROPERTY(QString busyId READ busyId NOTIFY changed)
    // Every row whose action runs (rows act side by side, each once).
    Q_PROPERTY(QStringList busyIds READ busyIds NOTIFY changed)
    Q_PROPERTY(QString countText READ countText NOTIFY changed)

public:
    explicit UnmatchedPanelState(QObject* parent = nullptr);

    RecordListModel* items() { return &items_.model(); }
    QString busyId() const { return busyId_; }
    QStringList busyIds() const { return actions_.busyIds(); }
    QString countText() const { return unmatchedCountText(items_.model().count()); }

    Q_INVOKABLE void load();
    Q_INVOKABLE void refresh(const QString& id);
    // The candidate from the identify dialog; null sends nothing.
    Q_INVOKABLE void applyMatch(const QString& id, const QVariant& candidate);

signals:
    void changed();

protected:
    void started() override;

private:
    std::optional<LibraryItem> find(const QString& id) const;
    void finish(const LibraryItem& item, const UnmatchedOutcome& outcome);

    ListLoad<LibraryItem> items_;
    QString busyId_;
    RecordActions actions_{this};
};

} // namespace velmora
