/*
 * Typed results of administration requests, ready for QML. They hold counts and lists as the
 * server gave them and compute nothing themselves. The entry types come from the tracked-series
 * header, which must be included in full because the lists store them by value and the default
 * comparison needs their operator==.
 */
#pragma once
#include <QList>
#include <QMetaType>
#include <QtQml/qqmlregistration.h>

#include "models/admin_tracked_series_models.h"

namespace velmora {

class JsonObject;

// Catalog counts (`getStats`).
class CatalogStats {
    Q_GADGET
    QML_VALUE_TYPE(catalogStats)
    Q_PROPERTY(qint64 movieCount MEMBER movieCount CONSTANT)
    Q_PROPERTY(qint64 seriesCount MEMBER seriesCount CONSTANT)

public:
    qint64 movieCount = 0;
    qint64 seriesCount = 0;

    bool operator==(const CatalogStats&) const = default;

    static CatalogStats fromJson(const JsonObject& answer);
};

// Progress of a server-side batch: catalog enrichment and the tracked-series
// refresh (`enrichCatalog`, `refreshTrackedSeries`).
class BatchProgress {
    Q_GADGET
    QML_VALUE_TYPE(batchProgress)
    Q_PROPERTY(qint64 processed MEMBER processed CONSTANT)
    Q_PROPERTY(qint64 remaining MEMBER remaining CONSTANT)

public:
    // Both counts start at 0, so a default-built progress looks the same as a batch with nothing
    // done and nothing left.
    qint64 processed = 0;
    qint64 remaining = 0;

    bool operator==(const BatchProgress&) const = default;

    static BatchProgress fromJson(const JsonObject& answer);
};

// Outcome of a series' episode rescan (`rescanSeriesEpisodes`).
class RescanSummary {
    Q_GADGET
    QML_VALUE_TYPE(rescanSummary)
    Q_PROPERTY(qint64 episodesAdded MEMBER episodesAdded CONSTANT)
    Q_PROPERTY(qint64 episodesRemoved MEMBER episodesRemoved CONSTANT)
    Q_PROPERTY(QList<velmora::MissingEpisode> missingEpisodes MEMBER missingEpisodes CONSTANT)
    Q_PROPERTY(qint64 missingEpisodesCount MEMBER missingEpisodesCount CONSTANT)

public:
    qint64 episodesAdded = 0;
    qint64 episodesRemoved = 0;
    // The property above names the element type with its namespace because moc records the type
    // name as it is written.
    QList<MissingEpisode> missingEpisodes;
    // Held beside the list, and nothing here ties it to the list's length. Code that shortens the
    // list must set this count itself if the two should agree.
    qint64 missingEpisodesCount = 0;

    bool operator==(const RescanSummary&) const = default;

    static RescanSummary fromJson(const JsonObject& answer);
};

// The tracked-series list with the count still waiting for a refresh
// (`getTrackedSeries`).
class TrackedSeriesPage {
    Q_GADGET
    QML_VALUE_TYPE(trackedSeriesPage)
    Q_PROPERTY(qint64 pendingRefresh MEMBER pendingRefresh CONSTANT)
    Q_PROPERTY(QList<velmora::TrackedSeriesItem> series MEMBER series CONSTANT)

public:
    // Belongs to the answer as a whole; it is not derived from the entries in series.
    qint64 pendingRefresh = 0;
    QList<TrackedSeriesItem> series;

    // Covers the entries in depth and in order, so one changed episode inside a series makes two
    // pages unequal.
    bool operator==(const TrackedSeriesPage&) const = default;

    static TrackedSeriesPage fromJson(const JsonObject& answer);
};

// Outcome of a push notification (`sendNotification`).
class NotificationResult {
    Q_GADGET
    QML_VALUE_TYPE(notificationResult)
    Q_PROPERTY(qint64 sent MEMBER sent CONSTANT)
    Q_PROPERTY(qint64 failed MEMBER failed CONSTANT)

public:
    // Sent and failed are separate counts from the answer; no total is stored.
    qint64 sent = 0;
    qint64 failed = 0;

    bool operator==(const NotificationResult&) const = default;

    static NotificationResult fromJson(const JsonObject& answer);
};

} // namespace velmora
