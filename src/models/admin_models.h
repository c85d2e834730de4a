/*
 * Value types that carry library, scan, service and match data from JSON to QML. Data enters
 * through the static fromJson functions and leaves through read-only properties, with no link back
 * to the JSON. The properties are CONSTANT and have no change signal, so a view sees new data when
 * the whole value is replaced, not when a field changes. Optional fields stay std::optional for
 * C++ and pass through optionalValue to reach QML as QVariant.
 */
#pragma once

#include "models/optional_value.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace velmora {

// A forward declaration is enough because fromJson takes a reference; the JSON reader's header
// stays out of files that include this one.
class JsonObject;

// One folder that a library scans.
class LibraryFolder {
    Q_GADGET
    QML_VALUE_TYPE(libraryFolder)
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString path MEMBER path CONSTANT)

public:
    QString id;
    QString path; // on the server machine

    // Compares the members one by one, so a field added later takes part without a change here.
    bool operator==(const LibraryFolder&) const = default;

    static LibraryFolder fromJson(const JsonObject& json);
};

// A library as administrators see it.
class LibraryInfo {
    Q_GADGET
    QML_VALUE_TYPE(libraryInfo)
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(QList<velmora::LibraryFolder> folders MEMBER folders CONSTANT)
    Q_PROPERTY(qint64 itemCount MEMBER itemCount CONSTANT)

public:
    QString id;
    QString name;
    // Keeps the order of the JSON list. Equality depends on it: the same folders in another order
    // make a different LibraryInfo.
    QList<LibraryFolder> folders;
    qint64 itemCount = 0; // from _count.items

    bool operator==(const LibraryInfo&) const = default;

    static LibraryInfo fromJson(const JsonObject& json);
};

// Progress of the current or last library scan.
class ScanStatus {
    Q_GADGET
    QML_VALUE_TYPE(scanStatus)
    Q_PROPERTY(QString status MEMBER status CONSTANT)
    Q_PROPERTY(QVariant totalFiles READ totalFilesValue CONSTANT)
    Q_PROPERTY(qint64 filesScanned MEMBER filesScanned CONSTANT)
    Q_PROPERTY(qint64 itemsMatched MEMBER itemsMatched CONSTANT)
    Q_PROPERTY(qint64 itemsUnmatched MEMBER itemsUnmatched CONSTANT)
    Q_PROPERTY(bool isRunning READ isRunning CONSTANT)
    Q_PROPERTY(QVariant progressFraction READ progressFractionValue CONSTANT)

public:
    QString status; // "running" while a scan runs
    // Unset and 0 are different values for operator==, though progressFraction gives none for
    // both.
    std::optional<qint64> totalFiles;
    qint64 filesScanned = 0;
    qint64 itemsMatched = 0;
    qint64 itemsUnmatched = 0;

    // An exact, case-sensitive match: "Running" or a status unknown to this code counts as not
    // running.
    bool isRunning() const { return status == QLatin1String("running"); }
    // filesScanned / totalFiles within 0..1; none while the total is unknown or 0.
    std::optional<double> progressFraction() const;

    bool operator==(const ScanStatus&) const = default;

    static ScanStatus fromJson(const JsonObject& json);

    QVariant totalFilesValue() const { return optionalValue(totalFiles); }
    // QML reads the fraction through this wrapper, since std::optional is not a type it can use
    // directly. It computes the value anew on each read.
    QVariant progressFractionValue() const;
};

// One service of the machine that hosts the catalog server.
class ServiceStatus {
    Q_GADGET
    QML_VALUE_TYPE(serviceStatus)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(QString status MEMBER status CONSTANT)
    Q_PROPERTY(qint64 uptimeMs MEMBER uptimeMs CONSTANT)
    Q_PROPERTY(qint64 restarts MEMBER restarts CONSTANT)
    Q_PROPERTY(qint64 memoryMb MEMBER memoryMb CONSTANT)
    Q_PROPERTY(bool isOnline READ isOnline CONSTANT)

public:
    QString name;
    QString status; // "online" when it runs
    qint64 uptimeMs = 0;
    qint64 restarts = 0;
    qint64 memoryMb = 0;

    // Any status other than this exact text counts as not online.
    bool isOnline() const { return status == QLatin1String("online"); }

    bool operator==(const ServiceStatus&) const = default;

    static ServiceStatus fromJson(const JsonObject& json);
};

// A match candidate from TMDB.
class TmdbCandidate {
    Q_GADGET
    QML_VALUE_TYPE(tmdbCandidate)
    Q_PROPERTY(qint64 tmdbId MEMBER tmdbId CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QVariant year READ yearValue CONSTANT)
    Q_PROPERTY(QVariant posterUrl READ posterUrlValue CONSTANT)
    Q_PROPERTY(QString overview MEMBER overview CONSTANT)

public:
    qint64 tmdbId = 0;
    QString title;
    // Kept as text rather than a number, so a year that is not a whole number can still be shown.
    std::optional<QString> year; // any JSON value in its text form
    std::optional<QString> posterUrl;
    QString overview;

    bool operator==(const TmdbCandidate&) const = default;

    static TmdbCandidate fromJson(const JsonObject& json);

    // Wraps the optional for QML; C++ code can read the year field itself.
    QVariant yearValue() const { return optionalValue(year); }
    QVariant posterUrlValue() const { return optionalValue(posterUrl); }
};

} // namespace velmora
