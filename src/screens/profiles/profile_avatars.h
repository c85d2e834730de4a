#pragma once
// A profile's look is one text, its avatar key: "image:<address>" or one of
// the built-in avatars drawn by the program. The editor offers posters and
// cast photos of the catalog as image avatars.
#include "models/media_models.h"
#include "models/profile_models.h"
#include "state/providers.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace velmora {

struct AvatarOption {
    QString key;
    QString icon; // a Material Icons ligature
    QRgb firstColour;
    QRgb secondColour;
};

// The twelve built-in avatars, "fox" first.
const QList<AvatarOption>& avatarOptions();
// Exact match; "fox" for any other key.
const AvatarOption& avatarByKey(const QString& key);
// The image address of an "image:" key (exact case), trimmed; none when blank.
std::optional<QString> profileAvatarImageUrl(const QString& key);

// The youth titles: the three genre lists merged by id (a later copy replaces
// the stored one in place); when they bring nothing, the films and series
// whose genres mention animation, family, youth or kids.
QList<LibraryItem> avatarYouthPool(const QList<LibraryItem>& animation, const QList<LibraryItem>& familial,
    const QList<LibraryItem>& family, const QList<LibraryItem>& films, const QList<LibraryItem>& series);
// Whose details give the cast photos: 5 youth titles, 4 films, 4 series.
QList<LibraryItem> avatarCastSources(
    const QList<LibraryItem>& youth, const QList<LibraryItem>& films, const QList<LibraryItem>& series);
// Posters by group ("Films", "Séries", "Jeunesse"), then up to 28 cast photos.
QList<ProfileAvatarChoice> avatarChoices(const QList<LibraryItem>& films, const QList<LibraryItem>& series,
    const QList<LibraryItem>& youth, const QList<ItemDetail>& details);

// Computed again each time it is watched after nothing watched it; never fails.
extern const FutureProvider<QList<ProfileAvatarChoice>> profileAvatarChoicesProvider;

// What ProfileAvatar.qml draws for a key.
class ProfileAvatars : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    // "" when the key is not an image key.
    Q_INVOKABLE QString imageUrl(const QString& key) const;
    Q_INVOKABLE QString icon(const QString& key) const { return avatarByKey(key).icon; }
    Q_INVOKABLE QColor firstColour(const QString& key) const
    {
        return QColor::fromRgba(avatarByKey(key).firstColour);
    }
    Q_INVOKABLE QColor secondColour(const QString& key) const
    {
        return QColor::fromRgba(avatarByKey(key).secondColour);
    }
};

} // namespace velmora
