/*
 * Runs a three-step editor, for name, avatar and allowed content, on a working copy of one
 * profile. setProfile fills the copy, the setters and toggles change it and signal, next checks
 * the current step before setStep moves on, and save emits finished once the name passes; result
 * builds the edited values from the copy. Two lists load beside it: avatar choices are followed
 * only during step 1, and library summaries come from started or, on opening the advanced part,
 * from loadLibraryOptions.
 */
#include "screens/profiles/profile_editor.h"

#include "api/media_catalog_client.h"
#include "screens/profiles/profile_avatars.h"
#include "state/app_state.h"
#include "state/catalog_providers.h"
#include "state/user_action.h"

#include "utils/log.h"
#include "utils/start_detached.h"

#include <QPointer>
#include <QTimer>

namespace velmora {

namespace {

const QString kNameError = QStringLiteral("Entre un pseudo pour continuer.");

std::optional<qint64> ageFrom(const QVariant& age)
{
    // No value means no limit, which differs from 0, the "Tous publics" choice.
    if (!age.isValid() || age.isNull())
        return std::nullopt;
    return age.toLongLong();
}

// The reverse of ageFrom: no limit becomes an invalid QVariant, so a value survives the trip to
// the view and back.
QVariant ageValue(std::optional<qint64> age)
{
    return age ? QVariant(*age) : QVariant();
}

} // namespace

QList<std::optional<qint64>> profileAgeOptions()
{
    return {0, 10, 12, 16, 18, std::nullopt};
}

QString profileAgeLabel(std::optional<qint64> age)
{
    if (!age)
        return QStringLiteral("Sans limite");
    if (*age == 0)
        return QStringLiteral("Tous publics");
    return QStringLiteral("%1 ans").arg(*age);
}

AgeChoice chooseProfileAge(AgeChoice current, std::optional<qint64> chosen)
{
    // Has to run before the limit is replaced, as it looks for the change from no limit to a
    // limit. No limit with unrated content allowed, then 12, turns the permission off; going from
    // 12 to 16 keeps it as it was.
    if (!current.maxContentAge && chosen)
        current.allowUnratedContent = false;
    current.maxContentAge = chosen;
    return current;
}

QStringList toggledLibraryIds(QStringList ids, const QString& id)
{
    // Works on its own copy of the list: a present id is taken out, an absent one goes to the end,
    // and the others keep their order.
    if (!ids.removeOne(id))
        ids.append(id);
    return ids;
}

QString profileEditorCaption(int step, bool agePolicySupported)
{
    switch (step) {
    case 0:
        return QStringLiteral("1/3 · Choisis le pseudo");
    case 1:
        return QStringLiteral("2/3 · Choisis ton avatar");
    default:
        return agePolicySupported ? QStringLiteral("3/3 · Choisis les contenus autorisés")
                                  : QStringLiteral("3/3 · Choisis les médiathèques");
    }
}

QString advancedLibrariesLabel(qsizetype hiddenCount)
{
    return QStringLiteral("Réglages avancés · Médiathèques (%1 masquées)").arg(hiddenCount);
}

// Avatar choices are identified by group and key together, because the same image may be offered
// in two groups and its key alone would not be unique.
ProfileEditorState::ProfileEditorState(QObject* parent)
    : ScreenState(parent)
    , choices_([](const ProfileAvatarChoice& choice) { return choice.group + QLatin1Char('|') + choice.key; })
    , libraries_([](const LibrarySummary& library) { return library.id; })
{ }

QVariant ProfileEditorState::profile() const
{
    return profile_ ? QVariant::fromValue(*profile_) : QVariant();
}

void ProfileEditorState::setProfile(const QVariant& profile)
{
    // Anything that is not a Profile, null included, starts a new profile with empty fields.
    if (profile.canConvert<Profile>() && !profile.isNull())
        profile_ = profile.value<Profile>();
    else
        profile_.reset();
    // The whole copy is replaced before the first signal, so no handler sees a mix of two
    // profiles.
    name_ = profile_ ? profile_->name : QString();
    avatarKey_ = profile_ ? profile_->avatarKey : QString();
    restricted_ = profile_ ? profile_->restrictedLibraryIds : QStringList();
    age_ = profile_ ? AgeChoice{profile_->maxContentAge, profile_->allowUnratedContent} : AgeChoice{};
    emit inputsChanged();
    emit nameChanged();
    emit avatarKeyChanged();
    emit ageChanged();
    emit librariesChanged();
}

void ProfileEditorState::setAgePolicySupported(bool supported)
{
    if (agePolicySupported_ == supported)
        return;
    agePolicySupported_ = supported;
    emit inputsChanged();
    // The step itself has not moved, but the caption of the last step differs with this flag.
    emit stepChanged();
}

QString ProfileEditorState::title() const
{
    return isNew() ? QStringLiteral("Nouveau profil") : QStringLiteral("Modifier le profil");
}

QString ProfileEditorState::primaryText() const
{
    return step_ == 2 ? QStringLiteral("Valider le profil") : QStringLiteral("Continuer");
}

void ProfileEditorState::setName(const QString& name)
{
    // Cut before the comparison, so adding a 31st character to a full name changes nothing and
    // emits nothing.
    const QString cut = name.left(30);
    if (cut == name_)
        return;
    name_ = cut;
    emit nameChanged();
}

QVariant ProfileEditorState::maxContentAgeValue() const
{
    return ageValue(age_.maxContentAge);
}

QVariantList ProfileEditorState::ageOptions() const
{
    QVariantList options;
    for (const auto& age : profileAgeOptions())
        options.append(QVariantMap{
            {QStringLiteral("value"), ageValue(age)}, {QStringLiteral("label"), profileAgeLabel(age)}});
    return options;
}

// Skipped for the master profile, whose libraries cannot be toggled. With the age policy, the list
// waits until toggleAdvanced first opens it.
void ProfileEditorState::started()
{
    // Without the age policy the library list is read once, from the start.
    if (!agePolicySupported_ && !isMaster())
        bind(libraries_, allLibrarySummariesProvider);
}

void ProfileEditorState::setStep(int step)
{
    if (step == step_)
        return;
    step_ = step;
    // Runs after step_ is set, since the deferred avatar choice tests it. Any step other than 1
    // drops the subscription.
    followAvatarChoices(step_ == 1);
    emit stepChanged();
}

void ProfileEditorState::followAvatarChoices(bool follow)
{
    if (!follow) {
        // Dropped with the step: shown again, the choices are computed again.
        choicesSubscription_ = {};
        return;
    }
    if (!container())
        return;
    // Serves both the listener and the direct call below, so a value already there and a later one
    // are handled alike.
    auto show = [this](const AsyncValue<QList<ProfileAvatarChoice>>& value) {
        choices_.show(value);
        if (!value.hasData() || value.data().isEmpty() || !avatarKey_.isEmpty())
            return;
        // After the frame that shows the choices, unless one was chosen meanwhile.
        QTimer::singleShot(0, this, [this] {
            // Tested again because the step, the key or the list may have changed since the timer
            // was set. With this object as its context, the timer does not fire once the object is
            // destroyed.
            if (step_ == 1 && avatarKey_.isEmpty() && choices_.count() > 0)
                chooseAvatar(choices_.at(0).key);
        });
    };
    // Listening comes first, so the auto-disposed provider has a listener when it is read; the
    // read then shows the current value without waiting for a change.
    choicesSubscription_ = container()->listen(profileAvatarChoicesProvider, show);
    show(container()->read(profileAvatarChoicesProvider));
}

void ProfileEditorState::next()
{
    // Step 2 has no branch here: the last step is completed through save.
    if (step_ == 0) {
        if (name_.trimmed().isEmpty()) {
            nameError_ = kNameError;
            emit nameErrorChanged();
            return;
        }
        nameError_.clear();
        emit nameErrorChanged();
        setStep(1);
    } else if (step_ == 1) {
        if (avatarKey_.isEmpty()) {
            postSnackBar(this, QStringLiteral("Choisis un avatar avant de continuer."));
            return;
        }
        setStep(2);
    }
}

void ProfileEditorState::previous()
{
    if (step_ > 0)
        setStep(step_ - 1);
}

void ProfileEditorState::save()
{
    // The name can have changed since step 0, so it is tested again; a blank one returns the user
    // to that step with the error shown.
    if (name_.trimmed().isEmpty()) {
        nameError_ = kNameError;
        emit nameErrorChanged();
        setStep(0);
        return;
    }
    emit finished();
}

ProfileEditorResult ProfileEditorState::result() const
{
    ProfileEditorResult result;
    result.agePolicySupported = agePolicySupported_;
    result.allowUnratedContent = age_.allowUnratedContent;
    result.avatarKey = avatarKey_;
    result.maxContentAge = age_.maxContentAge;
    // Trimmed only on the way out, so the field keeps the spaces typed between words.
    result.name = name_.trimmed();
    result.restrictedLibraryIds = restricted_;
    return result;
}

void ProfileEditorState::chooseAvatar(const QString& key)
{
    if (key == avatarKey_)
        return;
    avatarKey_ = key;
    emit avatarKeyChanged();
}

void ProfileEditorState::chooseAge(const QVariant& age)
{
    // Goes through chooseProfileAge because a new limit can also withdraw the permission for
    // unrated content; the one signal covers both values.
    age_ = chooseProfileAge(age_, ageFrom(age));
    emit ageChanged();
}

bool ProfileEditorState::isChosenAge(const QVariant& age) const
{
    // Two absent values compare equal, which marks "Sans limite" as chosen; an absent value does
    // not equal 0.
    return ageFrom(age) == age_.maxContentAge;
}

void ProfileEditorState::setAllowUnrated(bool allow)
{
    if (allow == age_.allowUnratedContent)
        return;
    age_.allowUnratedContent = allow;
    emit ageChanged();
}

void ProfileEditorState::toggleLibrary(const QString& id)
{
    // The master profile sees every library.
    if (isMaster())
        return;
    restricted_ = toggledLibraryIds(restricted_, id);
    emit librariesChanged();
}

void ProfileEditorState::toggleAdvanced()
{
    advancedOpen_ = !advancedOpen_;
    // Reopening does not read again. If the container was missing, the flag is still false and the
    // next opening tries once more.
    if (advancedOpen_ && !libraryOptionsStarted_)
        loadLibraryOptions();
    emit advancedChanged();
}

bool ProfileEditorState::hasChoicesIn(const QString& group) const
{
    for (int row = 0; row < choices_.count(); ++row) {
        if (choices_.at(row).group == group)
            return true;
    }
    return false;
}

QString ProfileEditorState::ageLabel(const QVariant& age) const
{
    return profileAgeLabel(ageFrom(age));
}

void ProfileEditorState::loadLibraryOptions()
{
    if (!container())
        return;
    // Set when the read starts, not when it succeeds, so closing and reopening meanwhile does not
    // start a second one.
    libraryOptionsStarted_ = true;
    ++libraryOptionsRequests_;
    libraries_.show(AsyncValue<QList<LibrarySummary>>::loading());
    const auto client = container()->read(clientProvider);
    // Lets an answer be recognised as outdated if another request has been made since.
    const auto ticket = libraryRequest_.next();
    // The lambda receives everything as parameters, which live in the coroutine's frame; captures
    // would be gone with the temporary lambda while the coroutine is still suspended.
    startDetached(
        [](std::shared_ptr<MediaCatalogClient> client, LatestRequest::Ticket ticket,
            QPointer<ProfileEditorState> self) -> QCoro::Task<> {
            AsyncValue<QList<LibrarySummary>> value;
            try {
                value = AsyncValue<QList<LibrarySummary>>::data(co_await client->getProfileLibraryOptions());
            } catch (...) {
                // Failures of every type end here and become the list's error state, which
                // replaces the loading state shown above.
                value = AsyncValue<QList<LibrarySummary>>::error(std::current_exception());
            }
            // The editor may have been destroyed during the await, which empties the QPointer, so
            // it is tested before the members are touched.
            if (self && ticket.isLatest())
                self->libraries_.show(value);
        }(client, ticket, this),
        lcUi());
}

} // namespace velmora
