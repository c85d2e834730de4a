/*
 * Declares the profile records as QML value types with CONSTANT properties. Three of them come
 * from JSON through a static fromJson, while the avatar choice is put together by its constructor.
 * Optional fields reach QML through fooValue() adaptors, as undefined when there is no value, and
 * the defaulted operator== compares whole records.
 */
#pragma once

// Viewer profiles and what each profile is in the middle of watching.

#include "models/optional_value.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace velmora {

class JsonObject;

// The defaults describe an ordinary profile: not the master, nothing hidden, no age limit and
// unrated content allowed.
class Profile {
    Q_GADGET
    QML_VALUE_TYPE(profile)
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(QString avatarKey MEMBER avatarKey CONSTANT)
    Q_PROPERTY(bool isMaster MEMBER isMaster CONSTANT)
    Q_PROPERTY(QStringList restrictedLibraryIds MEMBER restrictedLibraryIds CONSTANT)
    Q_PROPERTY(QVariant maxContentAge READ maxContentAgeValue CONSTANT)
    Q_PROPERTY(bool allowUnratedContent MEMBER allowUnratedContent CONSTANT)
    Q_PROPERTY(QVariant preferredAudioLanguage READ preferredAudioLanguageValue CONSTANT)
    Q_PROPERTY(QVariant preferredSubtitleLanguage READ preferredSubtitleLanguageValue CONSTANT)

public:
    QString id;
    QString name;
    QString avatarKey;
    bool isMaster = false;
    // Split from one comma-separated text by fromJson. Empty means that no library is hidden.
    QStringList restrictedLibraryIds;
    // A limit of 0 is a value of its own and reaches QML as 0, not as undefined.
    std::optional<qint64> maxContentAge; // none: no age limit
    bool allowUnratedContent = true;
    // None when the profile states no preference, which QML sees as undefined.
    std::optional<QString> preferredAudioLanguage;
    std::optional<QString> preferredSubtitleLanguage;

    static Profile fromJson(const JsonObject& json);

    QVariant maxContentAgeValue() const { return optionalValue(maxContentAge); }
    QVariant preferredAudioLanguageValue() const { return optionalValue(preferredAudioLanguage); }
    QVariant preferredSubtitleLanguageValue() const { return optionalValue(preferredSubtitleLanguage); }

    bool operator==(const Profile&) const = default;
};

// Points at one episode of a series: id and title are the series', episodeId and episodeTitle the
// episode's.
class NextUpItem {
    Q_GADGET
    QML_VALUE_TYPE(nextUpItem)
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString episodeId MEMBER episodeId CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QVariant episodeTitle READ episodeTitleValue CONSTANT)
    Q_PROPERTY(qint64 seasonNumber MEMBER seasonNumber CONSTANT)
    Q_PROPERTY(qint64 episodeNumber MEMBER episodeNumber CONSTANT)
    Q_PROPERTY(QVariant posterUrl READ posterUrlValue CONSTANT)
    Q_PROPERTY(QVariant stillUrl READ stillUrlValue CONSTANT)
    Q_PROPERTY(QString episodeCode READ episodeCode CONSTANT)
    Q_PROPERTY(QString displayTitle READ displayTitle CONSTANT)

public:
    QString id; // the series
    QString episodeId;
    QString title;
    std::optional<QString> episodeTitle;
    // Plain integers, since fromJson requires both; the 0 is only seen in a record that was not
    // read from JSON.
    qint64 seasonNumber = 0;
    qint64 episodeNumber = 0;
    std::optional<QString> posterUrl;
    std::optional<QString> stillUrl;

    static NextUpItem fromJson(const JsonObject& json);

    // Worked out from the two numbers on each call, as displayTitle() is, so neither can go stale
    // when a field changes.
    QString episodeCode() const;
    // "Les Voisins — S01E02 · Le retour", or without the episode title when blank.
    QString displayTitle() const;

    QVariant episodeTitleValue() const { return optionalValue(episodeTitle); }
    QVariant posterUrlValue() const { return optionalValue(posterUrl); }
    QVariant stillUrlValue() const { return optionalValue(stillUrl); }

    bool operator==(const NextUpItem&) const = default;
};

class ContinueWatchingItem {
    Q_GADGET
    QML_VALUE_TYPE(continueWatchingItem)
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QVariant episodeId READ episodeIdValue CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QVariant posterUrl READ posterUrlValue CONSTANT)
    Q_PROPERTY(qint64 positionSeconds MEMBER positionSeconds CONSTANT)
    Q_PROPERTY(QVariant durationSeconds READ durationSecondsValue CONSTANT)

public:
    QString id; // the film or the series
    // Tells which episode was being watched when id names a series.
    std::optional<QString> episodeId;
    QString title;
    std::optional<QString> posterUrl;
    qint64 positionSeconds = 0;
    // May be none, so QML must check for undefined before dividing positionSeconds by it to show
    // progress.
    std::optional<qint64> durationSeconds;

    static ContinueWatchingItem fromJson(const JsonObject& json);

    QVariant episodeIdValue() const { return optionalValue(episodeId); }
    QVariant posterUrlValue() const { return optionalValue(posterUrl); }
    QVariant durationSecondsValue() const { return optionalValue(durationSeconds); }

    bool operator==(const ContinueWatchingItem&) const = default;
};

// An image the profile editor offers as an avatar; built in memory only.
class ProfileAvatarChoice {
    Q_GADGET
    QML_VALUE_TYPE(profileAvatarChoice)
    Q_PROPERTY(QString key MEMBER key CONSTANT)
    Q_PROPERTY(QString label MEMBER label CONSTANT)
    Q_PROPERTY(QString group MEMBER group CONSTANT)

public:
    // Spelled out because the constructor below suppresses the implicit one; the other records
    // declare no constructor and keep theirs.
    ProfileAvatarChoice() = default;
    // The parameters share the members' names: inside each pair of parentheses the name means the
    // parameter, which is moved into the member.
    ProfileAvatarChoice(QString key, QString label, QString group)
        : key(std::move(key))
        , label(std::move(label))
        , group(std::move(group))
    { }

    QString key;
    QString label;
    QString group;

    bool operator==(const ProfileAvatarChoice&) const = default;
};

} // namespace velmora
