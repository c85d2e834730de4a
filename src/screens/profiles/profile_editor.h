#pragma once
// The three-step profile editor: the name, the avatar, then what the profile
// may watch (age limit, unrated content, hidden libraries). It sends nothing:
// it ends with a ProfileEditorResult that the profiles page turns into requests.
#include "models/media_models_lists.h"
#include "models/profile_models.h"
#include "state/latest_request.h"
#include "state/screen_state.h"

#include <QStringList>
#include <QVariant>

#include <optional>

namespace velmora {

struct ProfileEditorResult {
    bool agePolicySupported = false;
    bool allowUnratedContent = true;
    QString avatarKey;
    std::optional<qint64> maxContentAge;
    QString name; // trimmed
    QStringList restrictedLibraryIds;

    bool operator==(const ProfileEditorResult&) const = default;
};

// The age options in their order: 0, 10, 12, 16, 18, then none.
QList<std::optional<qint64>> profileAgeOptions();
// "Tous publics", "10 ans" … "Sans limite".
QString profileAgeLabel(std::optional<qint64> age);

struct AgeChoice {
    std::optional<qint64> maxContentAge;
    bool allowUnratedContent = true;
    friend bool operator==(const AgeChoice&, const AgeChoice&) = default;
};
// Leaving "no limit" for a number turns unrated content off; other moves keep it.
AgeChoice chooseProfileAge(AgeChoice current, std::optional<qint64> chosen);

// Removes the id when present, else appends it.
QStringList toggledLibraryIds(QStringList ids, const QString& id);

QString profileEditorCaption(int step, bool agePolicySupported);
QString advancedLibrariesLabel(qsizetype hiddenCount);

class ProfileEditorState : public velmora::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    // Inputs, set before the state starts.
    Q_PROPERTY(QVariant profile READ profile WRITE setProfile NOTIFY inputsChanged)
    Q_PROPERTY(
        bool agePolicySupported READ agePolicySupported WRITE setAgePolicySupported NOTIFY inputsChanged)

    Q_PROPERTY(bool isNew READ isNew NOTIFY inputsChanged)
    Q_PROPERTY(bool isMaster READ isMaster NOTIFY inputsChanged)
    Q_PROPERTY(QString title READ title NOTIFY inputsChanged)
    Q_PROPERTY(int step READ step NOTIFY stepChanged)
    Q_PROPERTY(QString caption READ caption NOTIFY stepChanged)
    Q_PROPERTY(QString primaryText READ primaryText NOTIFY stepChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString nameError READ nameError NOTIFY nameErrorChanged)
    Q_PROPERTY(QString avatarKey READ avatarKey NOTIFY avatarKeyChanged)
    Q_PROPERTY(QVariant maxContentAge READ maxContentAgeValue NOTIFY ageChanged)
    Q_PROPERTY(bool allowUnratedContent READ allowUnratedContent NOTIFY ageChanged)
    Q_PROPERTY(QStringList restrictedLibraryIds READ restrictedLibraryIds NOTIFY librariesChanged)
    Q_PROPERTY(bool advancedOpen READ advancedOpen NOTIFY advancedChanged)
    Q_PROPERTY(QString advancedLabel READ advancedLabel NOTIFY librariesChanged)
    Q_PROPERTY(RecordListModel* avatarChoices READ avatarChoices CONSTANT)
    Q_PROPERTY(RecordListModel* libraries READ libraries CONSTANT)
    Q_PROPERTY(QVariantList ageOptions READ ageOptions CONSTANT)

public:
    explicit ProfileEditorState(QObject* parent = nullptr);

    QVariant profile() const;
    void setProfile(const QVariant& profile);
    bool agePolicySupported() const { return agePolicySupported_; }
    void setAgePolicySupported(bool supported);
    bool isNew() const { return !profile_.has_value(); }
    bool isMaster() const { return profile_ && profile_->isMaster; }
    QString title() const;
    int step() const { return step_; }
    QString caption() const { return profileEditorCaption(step_, agePolicySupported_); }
    QString primaryText() const;
    QString name() const { return name_; }
    void setName(const QString& name);
    QString nameError() const { return nameError_; }
    QString avatarKey() const { return avatarKey_; }
    QVariant maxContentAgeValue() const;
    std::optional<qint64> maxContentAge() const { return age_.maxContentAge; }
    bool allowUnratedContent() const { return age_.allowUnratedContent; }
    QStringList restrictedLibraryIds() const { return restricted_; }
    bool advancedOpen() const { return advancedOpen_; }
    QString advancedLabel() const { return advancedLibrariesLabel(restricted_.size()); }
    RecordListModel* avatarChoices() { return &choices_; }
    RecordListModel* libraries() { return &libraries_; }
    // [{value, label}], value null for "Sans limite".
    QVariantList ageOptions() const;

    Q_INVOKABLE void next();
    Q_INVOKABLE void previous();
    // Ends with finished(result), or goes back to the name with its error.
    Q_INVOKABLE void save();
    Q_INVOKABLE void chooseAvatar(const QString& key);
    Q_INVOKABLE void chooseAge(const QVariant& age);
    Q_INVOKABLE bool isChosenAge(const QVariant& age) const;
    Q_INVOKABLE void setAllowUnrated(bool allow);
    Q_INVOKABLE void toggleLibrary(const QString& id);
    Q_INVOKABLE bool isHidden(const QString& id) const { return restricted_.contains(id); }
    Q_INVOKABLE void toggleAdvanced();
    Q_INVOKABLE QString ageLabel(const QVariant& age) const;
    // Whether the shown choices hold one of that group.
    Q_INVOKABLE bool hasChoicesIn(const QString& group) const;

    ProfileEditorResult result() const;
    // How many library-options requests this dialog has sent.
    int libraryOptionsRequests() const { return libraryOptionsRequests_; }

signals:
    void inputsChanged();
    void stepChanged();
    void nameChanged();
    void nameErrorChanged();
    void avatarKeyChanged();
    void ageChanged();
    void librariesChanged();
    void advancedChanged();
    // The result is ready (result()).
    void finished();

protected:
    void started() override;

private:
    void setStep(int step);
    void followAvatarChoices(bool follow);
    void loadLibraryOptions();

    std::optional<Profile> profile_;
    bool agePolicySupported_ = false;
    int step_ = 0;
    QString name_;
    QString nameError_;
    QString avatarKey_;
    AgeChoice age_;
    QStringList restricted_;
    bool advancedOpen_ = false;
    bool libraryOptionsStarted_ = false;
    int libraryOptionsRequests_ = 0;
    ListModelOf<ProfileAvatarChoice> choices_;
    ListModelOf<LibrarySummary> libraries_;
    Subscription choicesSubscription_;
    LatestRequest libraryRequest_;
};

} // namespace velmora
