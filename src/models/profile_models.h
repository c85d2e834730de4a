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

class Profile {
    Q_GADGET
    QML_VALUE_TYPE(profile)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString avatarKey MEMBER avatarKey)
    Q_PROPERTY(bool isMaster MEMBER isMaster)
    Q_PROPERTY(QStringList restrictedLibraryIds MEMBER restrictedLibraryIds)
    Q_PROPERTY(QVariant maxContentAge READ maxContentAgeValue)
    Q_PROPERTY(bool allowUnratedContent MEMBER allowUnratedContent)
    Q_PROPERTY(QVariant preferredAudioLanguage READ preferredAudioLanguageValue)
    Q_PROPERTY(QVariant preferredSubtitleLanguage READ preferredSubtitleLanguageValue)

public:
    QString id;
    QString name;
    QString avatarKey;
    bool isMaster = false;
    QStringList restrictedLibraryIds;
    std::optional<qint64> maxContentAge; // none: no age limit
    bool allowUnratedContent = true;
    std::optional<QString> preferredAudioLanguage;
    std::optional<QString> preferredSubtitleLanguage;

    static Profile fromJson(const JsonObject& json);

    QVariant maxContentAgeValue() const { return optionalValue(maxContentAge); }
    QVariant preferredAudioLanguageValue() const { return optionalValue(preferredAudioLanguage); }
    QVariant preferredSubtitleLanguageValue() const { return optionalValue(preferredSubtitleLanguage); }

    bool operator==(const Profile&) const = default;
};

class NextUpItem {
    Q_GADGET
    QML_VALUE_TYPE(nextUpItem)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString episodeId MEMBER episodeId)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QVariant episodeTitle READ episodeTitleValue)
    Q_PROPERTY(qint64 seasonNumber MEMBER seasonNumber)
    Q_PROPERTY(qint64 episodeNumber MEMBER episodeNumber)
    Q_PROPERTY(QVariant posterUrl READ posterUrlValue)
    Q_PROPERTY(QVariant stillUrl READ stillUrlValue)
    Q_PROPERTY(QString episodeCode READ episodeCode)
    Q_PROPERTY(QString displayTitle READ displayTitle)

public:
    QString id; // the series
    QString episodeId;
    QString title;
    std::optional<QString> episodeTitle;
    qint64 seasonNumber = 0;
    qint64 episodeNumber = 0;
    std::optional<QString> posterUrl;
    std::optional<QString> stillUrl;

    static NextUpItem fromJson(const JsonObject& json);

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
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QVariant episodeId READ episodeIdValue)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QVariant posterUrl READ posterUrlValue)
    Q_PROPERTY(qint64 positionSeconds MEMBER positionSeconds)
    Q_PROPERTY(QVariant durationSeconds READ durationSecondsValue)

public:
    QString id; // the film or the series
    std::optional<QString> episodeId;
    QString title;
    std::optional<QString> posterUrl;
    qint64 positionSeconds = 0;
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
    Q_PROPERTY(QString key MEMBER key)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString group MEMBER group)

public:
    ProfileAvatarChoice() = default;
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
