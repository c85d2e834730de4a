/*
 * Holds the logic behind three parts of an item's detail page: the age rating badge, the favorite
 * button and the report dialog. Ratings are plain text conversions, with the explanation built
 * from the label. The button and the dialog each read the selected profile and the client from the
 * container, then hand the request to a UserAction, whose busy state blocks a second request and
 * is passed on through their changed signal. Without a container or a selected profile they do
 * nothing.
 */
#include "screens/catalog/item_detail_actions.h"

#include "api/http/friendly_error.h"
#include "api/media_catalog_client.h"
#include "screens/catalog/admin_tools.h"
#include "state/app_state.h"
#include "state/catalog_providers.h"
#include "utils/log.h"
#include "utils/start_detached.h"

#include <QHash>
#include <QPointer>
#include <QRegularExpression>
#include <QtDebug>

#include <exception>

namespace velmora {

// Normalizes the text, looks it up among the known codes, then tries it as a bare age. " tv-14 "
// becomes "TV-14" and gives "-14"; "16+" gives "-16"; "Tous publics" becomes "TOUSPUBLICS", age 0,
// and gives "TP". Anything else, including a missing rating, gives "NC".
QString contentRatingLabel(const std::optional<QString>& rating)
{
    static const QHash<QString, int> ages{
        {QStringLiteral("U"), 0},
        {QStringLiteral("G"), 0},
        {QStringLiteral("TP"), 0},
        {QStringLiteral("TOUSPUBLICS"), 0},
        {QStringLiteral("TV-G"), 0},
        {QStringLiteral("TV-Y"), 0},
        {QStringLiteral("TV-Y7"), 7},
        {QStringLiteral("TV-Y7-FV"), 7},
        {QStringLiteral("PG"), 10},
        {QStringLiteral("TV-PG"), 10},
        {QStringLiteral("PG-13"), 13},
        {QStringLiteral("TV-14"), 14},
        {QStringLiteral("R"), 17},
        {QStringLiteral("NC-17"), 18},
        {QStringLiteral("TV-MA"), 18},
    };
    static const QRegularExpression blanks(QStringLiteral("[\\s_]"));
    // Accepts only the listed ages, so "11" ends as "NC". The optional leading dash lets a
    // finished label such as "-12" pass through unchanged.
    static const QRegularExpression ageForm(QStringLiteral("^-?(0|6|7|9|10|12|13|14|15|16|17|18|21)\\+?$"));

    const QString key = rating.value_or(QString()).trimmed().toUpper().remove(blanks);
    // Stays unset for an unknown rating, which keeps "NC" distinct from a real age of 0.
    std::optional<int> age;
    if (const auto found = ages.constFind(key); found != ages.constEnd()) {
        age = *found;
    } else if (const QRegularExpressionMatch match = ageForm.match(key); match.hasMatch()) {
        age = match.captured(1).toInt();
    }
    if (!age)
        return QStringLiteral("NC");
    if (*age == 0)
        return QStringLiteral("TP");
    return QStringLiteral("-%1").arg(*age);
}

QString contentRatingExplanation(const QString& label)
{
    if (label == QLatin1String("TP"))
        return QStringLiteral("Classification d’âge : tous publics");
    if (label == QLatin1String("NC"))
        return QStringLiteral("Classification d’âge non renseignée");
    // Expects a label made by contentRatingLabel(): "-12" loses its dash and reads "12 ans et
    // plus".
    QString age = label;
    if (age.startsWith(u'-'))
        age.remove(0, 1);
    return QStringLiteral("Classification d’âge : ") + age + QStringLiteral(" ans et plus");
}

void ContentRatingState::setRating(const QVariant& rating)
{
    if (rating == rating_)
        return;
    rating_ = rating;
    emit changed();
}

QString ContentRatingState::label() const
{
    // An unset value from QML must become a missing rating here.
    if (rating_.isNull() || !rating_.isValid())
        return contentRatingLabel(std::nullopt);
    return contentRatingLabel(rating_.toString());
}

// The favorite button.

FavoriteButtonState::FavoriteButtonState(QObject* parent)
    : ScreenState(parent)
{
    connect(&toggle_, &UserAction::busyChanged, this, &FavoriteButtonState::changed);
}

void FavoriteButtonState::setItemId(const QString& id)
{
    if (id == itemId_)
        return;
    itemId_ = id;
    emit inputsChanged();
}

void FavoriteButtonState::setIsFavorite(bool favorite)
{
    if (favorite == initial_)
        return;
    initial_ = favorite;
    // The input drives the displayed state only until started(); afterwards the button keeps its
    // own state, so a late input change does not undo the user's toggle.
    if (!begun_)
        favorite_ = favorite;
    emit inputsChanged();
    emit changed();
}

QString FavoriteButtonState::text() const
{
    return favorite_ ? QStringLiteral("Dans mes favoris") : QStringLiteral("Ajouter aux favoris");
}

void FavoriteButtonState::started()
{
    begun_ = true;
    favorite_ = initial_;
    emit changed();
}

void toggleFavorite(UserAction& action, ProviderContainer& container, const QString& id, bool wasFavorite,
    FavoriteCall add, FavoriteCall remove, std::function<void()> flipped)
{
    // A press during a running request is dropped, not queued.
    if (action.busy())
        return;
    const std::optional<Profile> profile = container.read(selectedProfileProvider);
    if (!profile)
        return;
    const auto client = container.read(clientProvider);
    ProviderContainer* providers = &container;
    // The client, profile id and item id are captured by value, so the request does not depend on
    // the caller's variables. The container is captured as a pointer and must outlive the action.
    action.run([client, profileId = profile->id, id,
                   call = wasFavorite ? remove : add] { return ((*client).*call)(profileId, id); },
        {.always = [providers] { providers->invalidate(favoritesProvider); },
            .shown = std::move(flipped),
            .failed =
                [](const std::exception_ptr& error) {
                    // A failure is only logged; flipped is not called from here, so the caller's
                    // state stays as it was.
                    qCDebug(lcUi) << "favorite change failed:" << friendlyErrorMessage(error);
                }});
}

void FavoriteButtonState::toggle()
{
    if (!container())
        return;
    // Read once so that the call chosen and the state set afterwards agree, whatever happens to
    // favorite_ in between.
    const bool wasFavorite = favorite_;
    toggleFavorite(toggle_, *container(), itemId_, wasFavorite, &MediaCatalogClient::addFavorite,
        &MediaCatalogClient::removeFavorite, [this, wasFavorite] {
            favorite_ = !wasFavorite;
            emit changed();
        });
}

// The report dialog.

ReportDialogState::ReportDialogState(QObject* parent)
    : ScreenState(parent)
{
    connect(&send_, &UserAction::busyChanged, this, &ReportDialogState::changed);
}

void ReportDialogState::setItemId(const QString& id)
{
    if (id == itemId_)
        return;
    itemId_ = id;
    emit inputsChanged();
}

void ReportDialogState::setTitle(const QString& title)
{
    if (title == title_)
        return;
    title_ = title;
    emit inputsChanged();
}

QString ReportDialogState::heading() const
{
    return QStringLiteral("Signaler ") + quotedTitle(title_);
}

QStringList ReportDialogState::reasonLabels() const
{
    QStringList labels;
    for (const ReportReason reason : reportReasons())
        labels.append(reportReasonLabel(reason));
    return labels;
}

void ReportDialogState::setReasonIndex(int index)
{
    // Rejecting out-of-range values keeps reasonIndex_ a valid index for the at() call in send().
    if (index == reasonIndex_ || index < 0 || index >= reportReasons().size())
        return;
    reasonIndex_ = index;
    emit changed();
}

void ReportDialogState::send(const QString& comment)
{
    if (send_.busy() || !container())
        return;
    const std::optional<Profile> profile = container()->read(selectedProfileProvider);
    if (!profile)
        return;
    // Clears the message of an earlier attempt before the new one starts, so an old error does not
    // stay visible while sending.
    errorText_.clear();
    emit changed();
    const auto client = container()->read(clientProvider);
    // Item, profile, reason and trimmed comment are copied when sending starts, so editing the
    // dialog during the request does not alter the report.
    send_.run([client, itemId = itemId_, profileId = profile->id,
                  reason = reportReasonValue(reportReasons().at(reasonIndex_)),
                  text = comment.trimmed()] { return client->reportItem(itemId, profileId, reason, text); },
        {.shown = [this] { emit sent(); },
            .failed =
                [this](const std::exception_ptr& error) {
                    // The detailed cause goes to the debug log, while the dialog shows one fixed
                    // message.
                    qCDebug(lcUi) << "report failed:" << friendlyErrorMessage(error);
                    errorText_ = QStringLiteral("Échec de l'envoi. Réessaie.");
                    emit changed();
                },
            .successText = QStringLiteral("Signalement envoyé, merci !")});
}

} // namespace velmora
