/*
 * Shows the account's profiles and turns the viewer's choices into provider values and client
 * requests. showProfiles fills profiles_ from profilesProvider, and the master, the other tiles
 * and the add tile are all derived from that list. Saves, creations and deletions do not edit the
 * list here: they send a request, then invalidate profilesProvider, and the fresh list comes back
 * through the watch set in started(). Choosing a profile writes the session's profile and language
 * providers, then goes home.
 */
#include "screens/profiles/profile_selection_screen.h"

#include "api/media_catalog_client.h"
#include "state/account_session.h"
#include "state/app_state.h"
#include "state/catalog_providers.h"
#include "utils/log.h"
#include "utils/start_detached.h"

#include <QPointer>

namespace velmora {

namespace {

const QString kUpdateFailed =
    QStringLiteral("Les réglages n’ont pas été enregistrés. Vérifie la connexion au serveur.");
// The 5 repeats kMaxProfiles in words; change both together.
const QString kCreateFailed = QStringLiteral("Impossible de créer ce profil (5 maximum).");

} // namespace

std::optional<Profile> masterProfile(const QList<Profile>& profiles)
{
    for (const Profile& profile : profiles) {
        if (profile.isMaster)
            return profile;
    }
    // front() is undefined on an empty list, so that case must leave first.
    if (profiles.isEmpty())
        return std::nullopt;
    return profiles.front();
}

QList<Profile> otherProfiles(const QList<Profile>& profiles)
{
    const auto master = masterProfile(profiles);
    QList<Profile> others;
    for (const Profile& profile : profiles) {
        // With no profiles there is no master, but the loop body does not run either, so an empty
        // optional is not dereferenced. The comparison is by id: a second flagged profile with its
        // own id stays among the others.
        if (profile.id != master->id)
            others.append(profile);
    }
    return others;
}

bool offersAddTile(qsizetype profileCount)
{
    // The count includes the master: 4 profiles still offer the tile, 5 do not.
    return profileCount < kMaxProfiles;
}

QString profileSelectedLine(const Profile& profile)
{
    // One arg() call with three strings fills the markers in a single pass, so a name that
    // contains "%2" is printed as it is.
    return QStringLiteral("[PROFILE] %1 selected | audio=%2 | subtitle=%3")
        .arg(profile.name, profile.preferredAudioLanguage.value_or(QStringLiteral("auto/fr")),
            profile.preferredSubtitleLanguage.value_or(QStringLiteral("auto")));
}

QString deleteProfileTitle(const QString& name)
{
    return QStringLiteral("Supprimer \"%1\" ?").arg(name);
}

UpdateProfileArgs profileUpdateArgs(const ProfileEditorResult& result)
{
    UpdateProfileArgs args;
    args.name = result.name;
    args.avatarKey = result.avatarKey;
    args.restrictedLibraryIds = result.restrictedLibraryIds;
    args.maxContentAge = result.maxContentAge;
    args.allowUnratedContent = result.allowUnratedContent;
    // The two age values above are copied in either case; this flag tells whether the editor was
    // working with the age policy.
    args.updateAgePolicy = result.agePolicySupported;
    return args;
}

ProfileSelectionState::ProfileSelectionState(QObject* parent)
    : ScreenState(parent)
    , others_([](const Profile& profile) { return profile.id; })
{
    // "Réessayer" after a failed list: read it again.
    others_.setRetry([this] {
        // Without a container there is no provider to read again, so the retry does nothing.
        // Otherwise the new value arrives through the watch.
        if (container())
            container()->invalidate(profilesProvider);
    });
}

void ProfileSelectionState::setManage(bool manage)
{
    if (manage_ == manage)
        return;
    // Only stores the wish; edit mode changes when applyManageMode() runs.
    manage_ = manage;
    emit manageChanged();
}

QVariant ProfileSelectionState::master() const
{
    const auto master = masterProfile(profiles_);
    return master ? QVariant::fromValue(*master) : QVariant();
}

void ProfileSelectionState::started()
{
    watch(profilesProvider, [this](const AsyncValue<QList<Profile>>& value) { showProfiles(value); });
}

void ProfileSelectionState::showProfiles(const AsyncValue<QList<Profile>>& value)
{
    // A value without data keeps the previous profiles, while status_ below still follows the new
    // value. That is why welcome() asks for a loaded status as well as an empty list.
    if (value.hasData())
        profiles_ = value.data();
    status_ = viewStatusOf(value);
    others_.setRecords(otherProfiles(profiles_));
    others_.setStatus(status_);
    // Emitted last: master, welcome and showAddTile are computed from profiles_ and status_, so
    // both must be current when listeners read them.
    emit profilesChanged();
}

bool ProfileSelectionState::agePolicySupported() const
{
    if (!container())
        return false;
    const auto client = container()->read(clientProvider);
    return client && client->agePolicySupported();
}

QVariant ProfileSelectionState::profileById(const QString& profileId) const
{
    for (const Profile& profile : profiles_) {
        if (profile.id == profileId)
            return QVariant::fromValue(profile);
    }
    return {};
}

void ProfileSelectionState::select(const QString& profileId)
{
    if (!container())
        return;
    const QVariant found = profileById(profileId);
    // An id that is no longer in the list changes nothing: no provider is set and the page stays.
    if (found.isNull())
        return;
    const Profile profile = found.value<Profile>();
    // One batch: the router's redirect, which follows the profile, runs after
    // the replace and finds home already there, so home is built once (two
    // homes would slide over each other in the first frames).
    ProviderContainer::Batch batch(*container());
    container()->set(selectedProfileProvider, profile);
    // An unset language is written too, so the previous profile's preference does not carry over
    // to this one.
    container()->set(preferredAudioLanguageProvider, profile.preferredAudioLanguage);
    container()->set(preferredSubtitleProvider, profile.preferredSubtitleLanguage);
    qCDebug(lcUi).noquote() << profileSelectedLine(profile);
    navigation().replace(QStringLiteral("/"));
}

void ProfileSelectionState::toggleEditMode()
{
    editMode_ = !editMode_;
    emit editModeChanged();
}

void ProfileSelectionState::applyManageMode()
{
    // toggleEditMode() flips the mode, so a second pass would undo the first. A call made while
    // manage_ is still false does not use up the single application.
    if (!manage_ || manageApplied_)
        return;
    manageApplied_ = true;
    toggleEditMode();
}

bool ProfileSelectionState::saveEditFrom(const QString& profileId, ProfileEditorState* editor)
{
    return editor && saveEdit(profileId, editor->result());
}

bool ProfileSelectionState::createFrom(ProfileEditorState* editor)
{
    return editor && create(editor->result());
}

// Callers must have a container: both test it first in the same condition, since it is
// dereferenced here. A busy key is refused without a message.
bool ProfileSelectionState::refusedBeforeSending(const QString& key, const ProfileEditorResult& result) const
{
    if (saves_.busy(key))
        return true;
    const auto client = container()->read(clientProvider);
    // A result made with the age policy on is refused when the current client lacks it, or when
    // there is no client. A result made with it off passes this test whatever the client supports.
    if (result.agePolicySupported && !(client && client->agePolicySupported())) {
        // The server no longer takes age settings: said now, nothing sent.
        postSnackBar(this, MediaCatalogClient::ageSettingsRefusedText());
        return true;
    }
    return false;
}

bool ProfileSelectionState::saveEdit(const QString& profileId, const ProfileEditorResult& result)
{
    if (!container() || refusedBeforeSending(profileId, result))
        return false;
    const auto client = container()->read(clientProvider);
    ProviderContainer* providers = container();
    // The arguments are built now and captured by value, so the request does not depend on the
    // editor, which may close once this returns true.
    return saves_.of(profileId).run(
        [client, profileId, args = profileUpdateArgs(result)] {
            return client->updateProfile(profileId, args);
        },
        // The client first: the list is then read through the new one.
        {.always =
                [providers] {
                    providers->invalidate(clientProvider);
                    providers->invalidate(profilesProvider);
                },
            .failed =
                [this, providers](const std::exception_ptr&) {
                    // The list shows what the server holds, not what was asked.
                    postSnackBar(this, kUpdateFailed);
                    providers->invalidate(profilesProvider);
                }});
}

bool ProfileSelectionState::create(const ProfileEditorResult& result)
{
    if (!container() || refusedBeforeSending(QString(), result))
        return false;
    const auto client = container()->read(clientProvider);
    ProviderContainer* providers = container();
    // The creation and its follow-up both use the client read above. Unlike saveEdit(), this
    // leaves clientProvider as it is.
    return saves_.of(QString()).run(
        [client, result]() -> QCoro::Task<> {
            const Profile created =
                co_await client->createProfile(result.name, result.avatarKey, result.allowUnratedContent,
                    result.maxContentAge, result.restrictedLibraryIds, result.agePolicySupported);
            // Without the age policy the creation carries no library list.
            // The arguments are a named local: GCC 12 destroys an aggregate temporary
            // inside a co_await expression twice.
            if (!result.agePolicySupported && !result.restrictedLibraryIds.isEmpty()) {
                // Only the library ids are filled in. With the policy off and two hidden
                // libraries, createProfile is followed by this update; with the policy on, or
                // nothing hidden, the creation goes alone.
                UpdateProfileArgs libraries;
                libraries.restrictedLibraryIds = result.restrictedLibraryIds;
                co_await client->updateProfile(created.id, libraries);
            }
        },
        // Read again either way: a creation whose follow-up failed still made the profile.
        {.always = [providers] { providers->invalidate(profilesProvider); },
            .failed =
                [this, providers](const std::exception_ptr&) {
                    postSnackBar(this, kCreateFailed);
                    providers->invalidate(profilesProvider);
                }});
}

void ProfileSelectionState::remove(const QString& profileId)
{
    if (!container())
        return;
    const auto client = container()->read(clientProvider);
    ProviderContainer* providers = container();
    // One action serves the deletions of all profiles, where saves_ keeps one per id.
    remove_.run([client, profileId] { return client->deleteProfile(profileId); },
        {.always = [providers] { providers->invalidate(profilesProvider); },
            .failed =
                [this, providers](const std::exception_ptr& error) {
                    postSnackBar(this, friendlyErrorMessage(error));
                    providers->invalidate(profilesProvider);
                }});
}

void ProfileSelectionState::logout()
{
    // The sign-out is started detached, so logout() returns without awaiting it.
    if (container())
        startDetached(signOutToLogin(*container(), this), lcSession());
}

} // namespace velmora
