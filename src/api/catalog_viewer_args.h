#pragma once

// Named arguments of the catalog's viewer requests whose parameters are all
// optional. Fields are declared in the order the request sends them, so that
// designated initializers read like the wire: getLibrary({.query = q, .sort = s}).
// Every field has an initializer, so that leaving one out is no warning.

#include <QString>
#include <QStringList>

#include <optional>

namespace velmora {

// Also the key of libraryProvider, which sends the selected profile's id in
// place of the key's own.
struct GetLibraryArgs {
    std::optional<QString> type = std::nullopt;
    std::optional<QString> query = std::nullopt; // sent as `q`, and only when not empty
    std::optional<QString> profileId = std::nullopt;
    std::optional<QString> libraryId = std::nullopt;
    std::optional<QString> sort = std::nullopt;
    std::optional<qint64> limit = std::nullopt;
    std::optional<QString> genre = std::nullopt;
    std::optional<QString> actor = std::nullopt;
    std::optional<QString> matchStatus = std::nullopt;

    friend bool operator==(const GetLibraryArgs&, const GetLibraryArgs&) = default;
};

struct UpdateProfileArgs {
    std::optional<QString> name = std::nullopt;
    std::optional<QString> avatarKey = std::nullopt;
    std::optional<QStringList> restrictedLibraryIds = std::nullopt;
    // Sent only with updateAgePolicy; maxContentAge then goes as null for no limit.
    std::optional<qint64> maxContentAge = std::nullopt;
    std::optional<bool> allowUnratedContent = std::nullopt;
    bool updateAgePolicy = false;
    // Preferred languages: sent (as null when none) only when their flag is set.
    std::optional<QString> preferredAudioLanguage = std::nullopt;
    bool updatePreferredAudioLanguage = false;
    std::optional<QString> preferredSubtitleLanguage = std::nullopt;
    bool updatePreferredSubtitleLanguage = false;
};

} // namespace velmora
