/*
 * Carries settings files over from a former folder to the current one, once. The walk visits the
 * former tree, copyOne brings each missing file across under a temporary name, and writeMarker
 * records completion at the very end. A failure on the way throws FileSystemError before the
 * marker exists, so the next start walks again and skips the files already in place.
 * runWindowsBrandingMigration wraps it all so that such an error does not stop start-up.
 */
#include "services/windows_branding_migration.h"

#include "platform/win/reparse_point.h"
#include "services/file_system_error.h"
#include "utils/log.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSaveFile>

#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace velmora {
namespace {

// Only the marker's presence is tested, not its content.
const char kMarkerName[] = ".branding-migration-v1";

// UTF-16 in both directions keeps file names independent of the local code page.
fs::path toPath(const QString& text)
{
    return fs::path(text.toStdU16String());
}

QString toText(const fs::path& path)
{
    return QString::fromStdU16String(path.u16string());
}

[[noreturn]] void fail(const QString& what, const fs::path& path, const std::error_code& ec = {})
{
    QString message = what;
    if (ec)
        message += QStringLiteral(": ") + QString::fromLocal8Bit(ec.message().c_str());
    throw FileSystemError(message, toText(path));
}

// Anything at the path, a dangling link included, counts as present.
bool isPresent(const fs::path& path)
{
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(path, ec);
    // Tested before ec, because a missing path may set ec as well and is not a failure here.
    if (status.type() == fs::file_type::not_found)
        return false;
    if (ec)
        fail(QStringLiteral("état illisible"), path, ec);
    return true;
}

void removeIfPresent(const fs::path& path)
{
    std::error_code ec;
    // fs::remove reports no error for a missing path, so absence passes quietly.
    fs::remove(path, ec);
    if (ec)
        fail(QStringLiteral("suppression impossible"), path, ec);
}

void copyOne(
    const BrandingMigrationOptions& options, const fs::path& source, const fs::path& target, qint64 pid)
{
    fs::path temporary = target;
    // With process id 42, "a.ini" is first written as "a.ini.migrating-42". It sits in the
    // target's own folder, so the rename stays on one volume and the final name does not show a
    // half-written file.
    temporary += ".migrating-" + std::to_string(pid);
    try {
        removeIfPresent(temporary); // a leftover of an interrupted run of the same id
        if (options.copyFile)
            options.copyFile(source, temporary);
        else
            fs::copy_file(source, temporary, fs::copy_options::none);
        // Looked up again after the copy, because fs::rename would replace an existing file.
        if (!isPresent(target))
            fs::rename(temporary, target);
    } catch (const fs::filesystem_error& error) {
        // A failed clean-up is ignored so that the copy's own error is the one reported.
        std::error_code ignored;
        fs::remove(temporary, ignored);
        fail(QStringLiteral("copie impossible"), source, error.code());
    } catch (const FileSystemError&) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        throw;
    }
    // The target may have appeared meanwhile (another instance): drop our copy.
    removeIfPresent(temporary);
}

void writeMarker(const fs::path& folder)
{
    std::error_code ec;
    // The folder may not exist yet: a former folder without regular files creates nothing during
    // the walk.
    fs::create_directories(folder, ec);
    if (ec)
        fail(QStringLiteral("création du dossier impossible"), folder, ec);
    const fs::path marker = folder / kMarkerName;
    // QSaveFile puts the file under its final name only at commit(), so an interrupted write
    // leaves no marker.
    QSaveFile file(toText(marker));
    if (!file.open(QIODevice::WriteOnly) || file.write("1\n", 2) != 2 || !file.commit())
        fail(QStringLiteral("écriture du marqueur impossible: ") + file.errorString(), marker);
}

} // namespace

bool isLink(const fs::path& path)
{
#ifdef _WIN32
    // Every kind of reparse point, not only the symbolic links and junctions
    // Qt names (WSL makes others).
    return platform::win::isReparsePoint(path.wstring());
#else
    return QFileInfo(toText(path)).isSymbolicLink();
#endif
}

void migrateWindowsBrandingStorage(const BrandingMigrationOptions& options)
{
    const QString appData = platform::appDataFolder(options.environment);
    if (appData.isEmpty())
        return;
    const fs::path root = toPath(appData);
    const fs::path former = root / "Korvale" / "Korvale";
    const fs::path current = root / "Velmora" / "Velmora";

    std::error_code ec;
    // A missing or unreadable former folder ends here without a marker, so the question is asked
    // again at the next start.
    if (!fs::is_directory(fs::status(former, ec)))
        return;
    if (isPresent(current / kMarkerName))
        return;

    const qint64 pid = options.processId != 0 ? options.processId : QCoreApplication::applicationPid();
    // Links are neither copied nor entered: the standard library's answer
    // about links differs between Windows compilers, so each entry is asked
    // first and a link's folder is never walked.
    const auto linked = options.isLink ? options.isLink : isLink;
    fs::recursive_directory_iterator it(former, fs::directory_options::none, ec);
    if (ec)
        fail(QStringLiteral("lecture du dossier impossible"), former, ec);
    for (const fs::recursive_directory_iterator end; it != end;) {
        const fs::path source = it->path();
        const bool link = linked(source);
        // Must come before increment(), which would otherwise be free to enter the linked folder.
        if (link)
            it.disable_recursion_pending();
        const fs::file_status status = it->symlink_status(ec);
        if (ec)
            fail(QStringLiteral("état illisible"), source, ec);
        if (!link && fs::is_regular_file(status)) {
            // The relative path is kept: "cache/a.db" under the former folder becomes "cache/a.db"
            // under the current one. Folders are created only for files that need them, so empty
            // ones are not carried over.
            const fs::path target = current / source.lexically_relative(former);
            if (!isPresent(target)) {
                fs::create_directories(target.parent_path(), ec);
                if (ec)
                    fail(QStringLiteral("création du dossier impossible"), target.parent_path(), ec);
                copyOne(options, source, target, pid);
            }
        }
        // The error_code form avoids a filesystem_error, which runWindowsBrandingMigration does
        // not catch. The message uses source, a copy taken before the iterator moved.
        it.increment(ec);
        if (ec)
            fail(QStringLiteral("lecture du dossier impossible"), source, ec);
    }
    writeMarker(current);
}

void runWindowsBrandingMigration(const BrandingMigrationOptions& options)
{
    try {
        migrateWindowsBrandingStorage(options);
    } catch (const FileSystemError&) {
        qCDebug(lcApp).noquote() << QStringLiteral("migration des réglages Windows indisponible.");
    }
}

} // namespace velmora
