#pragma once
// The item page's own actions: the favorite toggle, the problem report and the
// age-rating badge's label and explanation.
#include "models/media_models_lists.h"
#include "state/latest_request.h"
#include "state/screen_state.h"
#include "state/user_action.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

namespace velmora {

class MediaCatalogClient;
class ProviderContainer;

// A favourite call of the catalog client: (profile id, item or episode id).
using FavoriteCall = QCoro::Task<void> (MediaCatalogClient::*)(QString, QString) const;

// The heart's step, for an item or an episode: `remove` when it was a
// favourite, else `add`, for the selected profile. The favourites reload
// whatever became of the page; `flipped` runs only while it shows; a failure
// is silent (the heart stays as it was).
void toggleFavorite(UserAction& action, ProviderContainer& container, const QString& id, bool wasFavorite,
    FavoriteCall add, FavoriteCall remove, std::function<void()> flipped);

// "TP", "NC" or "-<age>" for a free-form rating ("tv-ma" is -18, "12+" -12).
QString contentRatingLabel(const std::optional<QString>& rating);
// The badge's tooltip and accessible name for a label.
QString contentRatingExplanation(const QString& label);

// The rating badge's texts for one rating (null or a text).
class ContentRatingState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant rating READ rating WRITE setRating NOTIFY changed)
    Q_PROPERTY(QString label READ label NOTIFY changed)
    Q_PROPERTY(QString explanation READ explanation NOTIFY changed)
    Q_PROPERTY(bool round READ round NOTIFY changed)

public:
    using QObject::QObject;

    QVariant rating() const { return rating_; }
    void setRating(const QVariant& rating);
    QString label() const;
    QString explanation() const { return contentRatingExplanation(label()); }
    bool round() const { return label().startsWith(u'-'); }

signals:
    void changed();

private:
    QVariant rating_;
};

// The favorite button: its own flag once started (a reload of the item does
// not reset it), flipped only after the server agreed.
class FavoriteButtonState : public velmora::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString itemId READ itemId WRITE setItemId NOTIFY inputsChanged)
    // Read when the button starts; later values are ignored.
    Q_PROPERTY(bool isFavorite READ isFavorite WRITE setIsFavorite NOTIFY inputsChanged)
    Q_PROPERTY(bool favorite READ favorite NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)

public:
    explicit FavoriteButtonState(QObject* parent = nullptr);

    QString itemId() const { return itemId_; }
    void setItemId(const QString& id);
    bool isFavorite() const { return initial_; }
    void setIsFavorite(bool favorite);
    bool favorite() const { return favorite_; }
    bool busy() const { return toggle_.busy(); }
    QString text() const;

    // Adds or removes; nothing without a selected profile or while busy.
    Q_INVOKABLE void toggle();

signals:
    void inputsChanged();
    void changed();

protected:
    void started() override;

private:
    QString itemId_;
    bool initial_ = false;
    bool favorite_ = false;
    bool begun_ = false;
    UserAction toggle_{this};
};

// The report dialog: reason, busy flag and error text.
class ReportDialogState : public velmora::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString itemId READ itemId WRITE setItemId NOTIFY inputsChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY inputsChanged)
    Q_PROPERTY(QString heading READ heading NOTIFY inputsChanged)
    Q_PROPERTY(QStringList reasonLabels READ reasonLabels CONSTANT)
    Q_PROPERTY(int reasonIndex READ reasonIndex WRITE setReasonIndex NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)

public:
    explicit ReportDialogState(QObject* parent = nullptr);

    QString itemId() const { return itemId_; }
    void setItemId(const QString& id);
    QString title() const { return title_; }
    void setTitle(const QString& title);
    QString heading() const;
    QStringList reasonLabels() const;
    int reasonIndex() const { return reasonIndex_; }
    void setReasonIndex(int index);
    bool busy() const { return send_.busy(); }
    QString errorText() const { return errorText_; }

    // Sends the report with the comment trimmed (left out when blank); sent()
    // on success, else the error text and the dialog stays.
    Q_INVOKABLE void send(const QString& comment);
    // The dialog closed: a late answer changes nothing.
    Q_INVOKABLE void stop() { send_.drop(); }

signals:
    void inputsChanged();
    void changed();
    void sent();

protected:
    void started() override { }

private:
    QString itemId_;
    QString title_;
    int reasonIndex_ = 0;
    QString errorText_;
    UserAction send_{this};
};

} // namespace velmora
