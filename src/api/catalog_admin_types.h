#pragma once

// What the catalog client's administration requests take and give besides
// plain texts and numbers: the records of models/ (include those where the
// results are read), channel maps and the rescan's own time-outs.

#include "api/http/http_session.h"

#include <QDateTime>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

namespace velmora {

class LibraryItem;
class ReportEntry;
class VelmoraAnnouncement;
class AdminUpcomingState;
class BatchProgress;
class CatalogStats;
class IgnoredMissingEpisode;
class IgnoredMissingSeason;
class LibraryInfo;
class NotificationResult;
class RescanSummary;
class ScanStatus;
class ServiceStatus;
class TmdbCandidate;
class TrackedSeriesPage;

// A series rescan makes the server walk the whole series before it answers,
// so it gets far longer limits than every other request (the connect
// time-out stays the client's).
struct RescanTimeouts {
    http::Milliseconds send{120'000};
    http::Milliseconds receive{600'000};
};

} // namespace velmora
