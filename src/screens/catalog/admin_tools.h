#pragma once
// The administrator's tools on an item: the identify dialog (a TMDB id gives a
// candidate the caller applies), the metadata editor (saves on the server and
// says only whether it worked) and the actions button (refresh, identify,
// edit, lock) with its snack bar messages.
#include "models/admin_models.h"
#include "state/screen_load.h"
#include "state/screen_state.h"
#include "state/user_action.h"

#include <QStringList>
#include <QVariant>

#include <optional>

namespace velmora {

// A whole number in 64 bits, spaces around it ignored; an optional sign is
// accepted ("+12" is 12). None for anything else, an empty text included.
std::optional<qint64> parseWholeNumber(const QString& text);

// Split at every comma, each piece trimmed, empty pieces dropped.
QStringList parseGenres(const QString& text);

// The title in straight double quotes, as the messages show it.
QString quotedTitle(const QString& title);

// What a finished refresh reports: a series' rescan counts, or a film's new
// poster address (none: nothing matched).
QString seriesRefreshMessage(const QString& title, qint64 added, qint64 removed);
QString filmRefreshMessage(const QString& title, const std::optional<QString>& posterUrl);

class ProviderContainer;
// After a change to an item's metadata: the library lists, every library
// page and the item's detail reload.
void invalidateItemEverywhere(ProviderContainer& container, const QString& itemId);

// What the metadata editor sends. A field is sent when its caller gave it or
// the administrator changed it, so that a caller that does not know the
// synopsis never erases it.
struct MetadataEdit {
    QString title;
    std::optional<qint64> year;
    std::optional<QString> overview;
    std::optional<QStringList> genres;
    std::optional<QString> posterUrl;
    friend bool operator==(const MetadataEdit&, const MetadataEdit&) = default;
};

// The identify dialog's state: the item's path on the server and the lookup
// of the candidate for a typed TMDB id (newest lookup wins).
class IdentifyDialogState : public velmora::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString itemId READ itemId WRITE setItemId NOTIFY inputsChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY inputsChanged)
    Q_PROPERTY(QString heading READ heading NOTIFY inputsChanged)
    Q_PROPERTY(QString itemPath READ itemPath NOTIFY itemPathChanged)
    // The lookup: loading while it runs, its value the candidate.
    Q_PROPERTY(ValueHolder* search READ search CONSTANT)
    // A mistyped id, else the lookup's failure.
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(bool hasCandidate READ hasCandidate NOTIFY changed)
    Q_PROPERTY(QVariant candidate READ candidateValue NOTIFY changed)
    Q_PROPERTY(QString candidateHeading READ candidateHeading NOTIFY changed)
    Q_PROPERTY(QString candidateOverview READ candidateOverview NOTIFY changed)
    Q_PROPERTY(QString candidatePosterUrl READ candidatePosterUrl NOTIFY changed)

public:
    explicit IdentifyDialogState(QObject* parent = nullptr);

    QString itemId() const { return itemId_; }
    void setItemId(const QString& id);
    QString title() const { return title_; }
    void setTitle(const QString& title);
    QString heading() const;
    QString itemPath() const { return path_.model().value().toString(); }
    ValueHolder* search() { return &search_.model(); }
    bool searching() const { return search_.model().loading(); }
    QString errorText() const;
    bool hasCandidate() const { return candidate().has_value(); }
    std::optional<TmdbCandidate> candidate() const;
    QVariant candidateValue() const { return search_.model().value(); }
    QString candidateHeading() const;
    QString candidateOverview() const;
    QString candidatePosterUrl() const;

    // Parses the entered id and looks up its candidate; the newest lookup
    // alone changes the view.
    Q_INVOKABLE void lookup(const QString& text);
    // The dialog closed: late answers change nothing.
    Q_INVOKABLE void stop();

signals:
    void inputsChanged();
    void itemPathChanged();
    void changed();

protected:
    void started() override;

private:
    QString itemId_;
    QString title_;
    // The text of an id that is not a number; the lookup's own failure is
    // the search's.
    QString idError_;
    // The id of the newest lookup.
    qint64 lookedUp_ = -1;
    ValueLoad<std::optional<TmdbCandidate>> search_;
    ValueLoad<std::optional<QString>> path_;
};

// The metadata editor's state: the fields' first texts, the check of what
// was typed, the save and the error text shown in the dialog.
class EditMetadataState : public velmora::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    // Inputs, set before the state starts. year, overview and posterUrl are
    // null when the caller does not know them; genres null likewise (an empty
    // list means "no genres").
    Q_PROPERTY(QString itemId READ itemId WRITE setItemId NOTIFY inputsChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY inputsChanged)
    Q_PROPERTY(QVariant year READ year WRITE setYear NOTIFY inputsChanged)
    Q_PROPERTY(QVariant overview READ overview WRITE setOverview NOTIFY inputsChanged)
    Q_PROPERTY(QVariant genres READ genres WRITE setGenres NOTIFY inputsChanged)
    Q_PROPERTY(QVariant posterUrl READ posterUrl WRITE setPosterUrl NOTIFY inputsChanged)

    Q_PROPERTY(QString titleText READ titleText NOTIFY inputsChanged)
    Q_PROPERTY(QString yearText READ yearText NOTIFY inputsChanged)
    Q_PROPERTY(QString overviewText READ overviewText NOTIFY inputsChanged)
    Q_PROPERTY(QString genresText READ genresText NOTIFY inputsChanged)
    Q_PROPERTY(QString posterText READ posterText NOTIFY inputsChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)

public:
    explicit EditMetadataState(QObject* parent = nullptr);

    QString itemId() const { return itemId_; }
    void setItemId(const QString& id);
    QString title() const { return title_; }
    void setTitle(const QString& title);
    QVariant year() const;
    void setYear(const QVariant& year);
    QVariant overview() const;
    void setOverview(const QVariant& overview);
    QVariant genres() const;
    void setGenres(const QVariant& genres);
    QVariant posterUrl() const;
    void setPosterUrl(const QVariant& posterUrl);

    // The fields' first texts.
    QString titleText() const { return title_; }
    QString yearText() const;
    QString overviewText() const { return overview_.value_or(QString()); }
    QString genresText() const;
    QString posterText() const { return posterUrl_.value_or(QString()); }
    // The save runs, or went through and the dialog is closing.
    bool saving() const { return save_.busy() || saved_; }
    QString errorText() const { return errorText_; }

    // The request for these field texts, or the error text that stops it.
    struct Checked {
        std::optional<MetadataEdit> edit;
        QString error;
    };
    Checked check(const QString& title, const QString& year, const QString& overview, const QString& genres,
        const QString& posterUrl) const;

    // Checks and sends; saved() on success, else the error text. Whatever
    // became of the dialog, a success reloads the item everywhere.
    Q_INVOKABLE void save(const QString& title, const QString& year, const QString& overview,
        const QString& genres, const QString& posterUrl);
    // The dialog closed. A save still under way goes on: its success is
    // saved() all the same, its failure a snack bar and saveAbandoned().
    Q_INVOKABLE void stop() { closed_ = true; }

signals:
    void inputsChanged();
    void changed();
    void saved();
    // A save that failed after the dialog closed.
    void saveAbandoned();

protected:
    void started() override { }

private:
    void setError(const QString& text);

    QString itemId_;
    QString title_;
    std::optional<qint64> year_;
    std::optional<QString> overview_;
    std::optional<QStringList> genres_;
    std::optional<QString> posterUrl_;
    // Where a failure shows: in the dialog while it is open, else a snack bar.
    bool closed_ = false;
    // The save went through: nothing starts again while the dialog closes.
    bool saved_ = false;
    QString errorText_;
    UserAction save_{this};
};

// The actions button's state: the lock flag (its own once started) and the
// four actions, one at a time (busy while one runs). Every outcome is a snack
// bar.
class AdminActionsState : public velmora::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString itemId READ itemId WRITE setItemId NOTIFY inputsChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY inputsChanged)
    // Read once, when the button starts; later values are ignored.
    Q_PROPERTY(bool isLocked READ isLocked WRITE setIsLocked NOTIFY inputsChanged)
    Q_PROPERTY(bool isSeries READ isSeries WRITE setIsSeries NOTIFY inputsChanged)

    Q_PROPERTY(bool locked READ locked NOTIFY lockedChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString lockText READ lockText NOTIFY lockedChanged)
    Q_PROPERTY(QString lockSubtitle READ lockSubtitle NOTIFY lockedChanged)

public:
    explicit AdminActionsState(QObject* parent = nullptr);

    QString itemId() const { return itemId_; }
    void setItemId(const QString& id);
    QString title() const { return title_; }
    void setTitle(const QString& title);
    bool isLocked() const { return isLocked_; }
    void setIsLocked(bool locked);
    bool isSeries() const { return isSeries_; }
    void setIsSeries(bool series);

    bool locked() const { return locked_; }
    bool busy() const { return action_.busy(); }
    QString lockText() const;
    QString lockSubtitle() const;

    // Refreshes the metadata (a series: rescans its episodes), then waits for
    // the item's detail to load again.
    Q_INVOKABLE void refresh();
    // Applies the candidate the identify dialog returned.
    Q_INVOKABLE void applyMatch(const QVariant& candidate);
    // The metadata editor saved (and reloaded the item).
    Q_INVOKABLE void metadataSaved();
    Q_INVOKABLE void toggleLock();

signals:
    void inputsChanged();
    void lockedChanged();
    void busyChanged();

protected:
    void started() override;

private:
    void setLocked(bool locked);

    QString itemId_;
    QString title_;
    bool isLocked_ = false;
    bool isSeries_ = false;
    bool locked_ = false;
    // Refresh, identify and lock share it: the button runs one at a time.
    UserAction action_{this};
};

} // namespace velmora
