#pragma once
// The administration console ("/admin"): the sidebar of sections and the
// selected section's panel. This state holds what lives as long as the
// console is open: the libraries, the last scan status and its poll, the
// catalog counts and the enrichment loop. The other sections are panels of
// their own (one QML file and its state each, listed in AdminScreen.qml).
#include "models/admin_models.h"
#include "platform/clock.h"
#include "state/screen_load.h"
#include "state/screen_state.h"
#include "state/user_action.h"

#include <QCoroTask>
#include <QPointer>

#include <QStringList>
#include <QVariantMap>
#include <QVariant>

#include <exception>
#include <functional>
#include <optional>
#include <utility>

namespace velmora {

// Narrower than 600 px: the sidebar moves into a drawer.
bool adminIsNarrow(double width);
// "2 dossiers · 1 titre".
QString libraryCardSubtitle(qint64 folders, qint64 titles);
// "Comptage des fichiers…" until the total is known, then "12 / 40 fichiers".
QString scanFilesLine(const ScanStatus& status);
// "3 reconnus · 1 à vérifier".
QString scanMatchLine(const ScanStatus& status);
// "Enrichissement en cours…" before the first answer, then "2 titres restants…".
QString enrichProgressLabel(std::optional<qint64> remaining);

// When the enrichment loop goes on: while titles remain and the count went
// down at least once over the last ten answers.
class EnrichProgress {
public:
    static constexpr int patience = 10;
    bool keepGoing(qint64 remaining);

private:
    std::optional<qint64> last_;
    int stalled_ = 0;
};

// The new library's name and folders as typed: both trimmed, blank folders
// dropped; none while the name or every folder is blank.
struct NewLibrary {
    QString name;
    QStringList paths;
};
std::optional<NewLibrary> newLibraryFrom(const QString& name, const QStringList& paths);

class AdminState : public velmora::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RecordListModel* libraries READ libraries CONSTANT)
    Q_PROPERTY(bool hasStats READ hasStats NOTIFY changed)
    Q_PROPERTY(QString movieBadge READ movieBadge NOTIFY changed)
    Q_PROPERTY(QString seriesBadge READ seriesBadge NOTIFY changed)
    Q_PROPERTY(bool scanRunning READ scanRunning NOTIFY changed)
    Q_PROPERTY(QVariant scanFraction READ scanFraction NOTIFY changed)
    Q_PROPERTY(QString scanFilesText READ scanFilesText NOTIFY changed)
    Q_PROPERTY(QString scanMatchText READ scanMatchText NOTIFY changed)
    Q_PROPERTY(bool enriching READ enriching NOTIFY changed)
    Q_PROPERTY(QString enrichText READ enrichText NOTIFY changed)
    Q_PROPERTY(int section READ section NOTIFY changed)
    Q_PROPERTY(bool sheetBusy READ sheetBusy NOTIFY changed)
    Q_PROPERTY(bool deleting READ deleting NOTIFY changed)
    // "Nouvelle médiathèque" waits for the answer, open, and shows a refusal in itself.
    Q_PROPERTY(bool creating READ creating NOTIFY changed)
    Q_PROPERTY(QString createError READ createError NOTIFY changed)
    Q_PROPERTY(bool admin READ admin NOTIFY changed)

public:
    explicit AdminState(QObject* parent = nullptr);
    ~AdminState() override;

    RecordListModel* libraries() { return &libraries_.model(); }
    bool hasStats() const { return stats_.has_value(); }
    QString movieBadge() const;
    QString seriesBadge() const;
    bool scanRunning() const { return scan_ && scan_->isRunning(); }
    QVariant scanFraction() const;
    QString scanFilesText() const { return scan_ ? scanFilesLine(*scan_) : QString(); }
    QString scanMatchText() const { return scan_ ? scanMatchLine(*scan_) : QString(); }
    bool enriching() const { return enriching_; }
    QString enrichText() const { return enrichProgressLabel(remaining_); }
    int section() const { return section_; }
    bool sheetBusy() const { return sheetAction_.busy(); }
    bool deleting() const { return deletion_.busy(); }
    bool creating() const { return creation_.busy(); }
    QString createError() const { return createError_; }
    // The catalog token's role is "ADMIN"; otherwise the console shows and loads nothing.
    bool admin() const { return admin_; }

    Q_INVOKABLE bool isNarrow(double width) const { return adminIsNarrow(width); }
    // From the row's record, so that the line follows it when it changes in place.
    Q_INVOKABLE QString cardSubtitle(const QVariant& record) const;
    Q_INVOKABLE QVariantMap libraryAt(int row) const;
    // The library with this id as the sheet shows it; empty once it is gone.
    Q_INVOKABLE QVariantMap libraryById(const QString& id) const
    {
        return libraryAt(libraries_.model().indexOf(id));
    }
    Q_INVOKABLE void selectSection(int section);
    Q_INVOKABLE void reload();
    Q_INVOKABLE void startScan();
    // A second start while the loop runs does nothing.
    Q_INVOKABLE void startEnrichment();
    Q_INVOKABLE bool canCreate(const QString& name, const QStringList& paths) const
    {
        return newLibraryFrom(name, paths).has_value();
    }
    // False (nothing sent) while the name or every folder is blank, or a creation runs.
    Q_INVOKABLE bool createLibrary(const QString& name, const QStringList& paths);
    // The creation dialog opened again or closed: its answer no longer reaches it.
    Q_INVOKABLE void leaveCreation();
    Q_INVOKABLE void renameLibrary(const QString& id, const QString& openedName, const QString& name);
    Q_INVOKABLE void addFolder(const QString& id, const QString& path);
    Q_INVOKABLE void removeFolder(const QString& id, const QString& folderId);
    Q_INVOKABLE void refreshLibrary(const QString& id, const QString& name);
    Q_INVOKABLE void deleteLibrary(const QString& id);
    // The sheet closed: the answer of its change in flight no longer reaches it.
    Q_INVOKABLE void leaveSheet();
    Q_INVOKABLE void back();

signals:
    void changed();
    // The library sheet's work is done: it closes.
    void sheetDone();
    // The library was created: its dialog closes.
    void libraryCreated();
    void newFolderCleared();

protected:
    void started() override;

private:
    void load();
    static QCoro::Task<> runPoll(QPointer<AdminState> page);
    static QCoro::Task<> sendScanStart(QPointer<AdminState> page);
    static QCoro::Task<> runEnrichment(QPointer<AdminState> page);
    void runSheetChange(std::function<QCoro::Task<>()> work, std::function<void()> shown,
        std::function<void(const std::exception_ptr&)> failed);
    std::function<void()> librariesChangedStep();
    void schedulePollIfRunning();
    void librariesChanged();

    ListLoad<LibraryInfo> libraries_;
    std::optional<ScanStatus> scan_;
    std::optional<std::pair<qint64, qint64>> stats_;
    bool enriching_ = false;
    std::optional<qint64> remaining_;
    int section_ = 0;
    bool admin_ = false;
    platform::TimerHandle pollTimer_;
    // The library sheet's changes: one at a time, deletion included.
    UserAction sheetAction_{this};
    UserAction deletion_{this};
    UserAction creation_{this};
    QString createError_;
};

} // namespace velmora
