#pragma once
#include "platform/environment.h"

#include <QString>

#include <filesystem>
#include <functional>

namespace velmora {

// Where the settings live: the former brand's folder and the current one,
// both under the application-data folder.
struct BrandingMigrationOptions {
    platform::EnvironmentLookup environment = platform::systemEnvironment;
    qint64 processId = 0; // 0: the running process
    // Copies one file; throws std::filesystem::filesystem_error on failure.
    std::function<void(const std::filesystem::path& from, const std::filesystem::path& to)> copyFile;
    // Whether the entry is a link (symbolic link or junction); empty: the
    // system's answer (isLink).
    std::function<bool(const std::filesystem::path&)> isLink;
};

// A symbolic link or a junction. Read through Qt, which answers the same for
// every Windows compiler: mingw-w64's std::filesystem reports such a link as
// its target.
bool isLink(const std::filesystem::path& path);

// Copies the former folder's files once into the current settings folder,
// never overwriting a file, then writes the marker. Throws FileSystemError.
void migrateWindowsBrandingStorage(const BrandingMigrationOptions& options = {});

// Start-up's call: a file-system error is logged and start-up goes on.
void runWindowsBrandingMigration(const BrandingMigrationOptions& options = {});

} // namespace velmora
