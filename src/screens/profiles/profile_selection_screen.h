#pragma once
// The profiles page ("/profiles", "/profiles?manage=1"): "Qui regarde ?" with
// the master tile first, the other profiles and the add tile; in edit mode a
// tile opens the editor and the others can be deleted. Also offers sign-out.
#include "api/catalog_viewer_args.h"
#include "models/profile_models.h"
#include "screens/profiles/profile_editor.h"
#include "state/screen_state.h"
#include "state/user_action.h"

#include <QList>
#include <QString>

#include <optional>

namespace velmora {

// At most 5 profiles per account, the master included.
inline constexpr int kMaxProfiles = 5;

// The master tile's profile: the first flagged master, else the first of the list.
std::optional<Profile> masterProfile(const QList<Profile>& profiles);
// Every other profile, in list order.
QList<Profile> otherProfiles(const QList<Profile>& profiles);
bool offersAddTile(qsizetype profileCount);
// "[PROFILE] Léa selected | audio=auto/fr | subtitle=auto"
QString profileSelectedLine(const Profile& profile);
// Supprimer "Léa" ?
QString deleteProfileTitle(const QString& name);
// The requests an editor result leads to for an existing profile.
UpdateProfileArgs profileUpdateArgs(const ProfileEditorResult& result);

class ProfileSelectionState : public velmora::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool manage READ manage WRITE setManage NOTIFY manageChanged)
    Q_PROPERTY(bool editMode READ editMode NOTIFY editModeChanged)
    // Data with no profile: the welcome view.
    Q_PROPERTY(bool welcome READ welcome NOTIFY profilesChanged)
    Q_PROPERTY(QVariant master READ master NOTIFY profilesChanged)
    // The profiles after the master; its status is the whole list's, and its
    // retry reads the list again.
    Q_PROPERTY(RecordListModel* others READ others CONSTANT)
    Q_PROPERTY(bool showAddTile READ showAddTile NOTIFY profilesChanged)

public:
    explicit ProfileSelectionState(QObject* parent = nullptr);

    bool manage() const { return manage_; }
    void setManage(bool manage);
    bool editMode() const { return editMode_; }
    bool welcome() const { return status_.loaded && profiles_.isEmpty(); }
    QVariant master() const;
    RecordListModel* others() { return &others_; }
    bool showAddTile() const { return offersAddTile(profiles_.size()); }

    // The catalog client's flag, read when an editor opens.
    Q_INVOKABLE bool agePolicySupported() const;
    // Chooses the profile for the session and goes home; in edit mode the
    // view opens the editor instead (see selectOpensEditor).
    Q_INVOKABLE void select(const QString& profileId);
    Q_INVOKABLE QVariant profileById(const QString& profileId) const;
    Q_INVOKABLE void toggleEditMode();
    // Once per page, after its first frame.
    Q_INVOKABLE void applyManageMode();
    Q_INVOKABLE QString deleteTitle(const QString& name) const { return deleteProfileTitle(name); }
    // The editor's result, read from its state. Each returns whether the
    // request went out: the editor stays open, with what was typed, when not
    // (a save still running, age settings the server does not take).
    Q_INVOKABLE bool saveEditFrom(const QString& profileId, velmora::ProfileEditorState* editor);
    Q_INVOKABLE bool createFrom(velmora::ProfileEditorState* editor);
    bool saveEdit(const QString& profileId, const ProfileEditorResult& result);
    bool create(const ProfileEditorResult& result);
    Q_INVOKABLE void remove(const QString& profileId);
    Q_INVOKABLE void logout();

signals:
    void manageChanged();
    void editModeChanged();
    void profilesChanged();

protected:
    void started() override;

private:
    void showProfiles(const AsyncValue<QList<Profile>>& value);
    bool refusedBeforeSending(const QString& key, const ProfileEditorResult& result) const;

    bool manage_ = false;
    bool manageApplied_ = false;
    bool editMode_ = false;
    QList<Profile> profiles_;
    ViewStatus status_;
    ListModelOf<Profile> others_;
    // One save at a time per profile (the creation keyed by the empty id), so
    // that a second profile's save is sent while the first is on its way.
    RecordActions saves_{this};
    UserAction remove_{this};
};

} // namespace velmora
