#pragma once
// The system's save-file dialog and the opening of a file with the
// application the system associates with it. Screens reach them through these
// interfaces, so that their flows run with stand-ins in tests.
#include <QPalette>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

namespace velmora::platform {

// A platform service that could not do its job; what() is the reason, in UTF-8.
class PlatformError : public std::runtime_error {
public:
    explicit PlatformError(const QString& reason)
        : std::runtime_error(reason.toStdString())
    { }
    QString reason() const { return QString::fromUtf8(what()); }
};

// Where the save dialog starts: the user's documents folder, or the home
// folder when there is none.
QString saveDialogFolder();

// The look of the program's own file dialogs (where the system's are not used).
void setFileDialogLook(const QPalette& look);

class SaveFileDialog {
public:
    virtual ~SaveFileDialog() = default;

    // Asks, modally, where to save a file of the one extension (without the
    // dot). The chosen path, or none when the user cancelled. Throws
    // PlatformError when the dialog cannot be shown.
    virtual std::optional<QString> askSavePath(
        const QString& title, const QString& proposedName, const QString& extension) = 0;

    // The system's dialog unless one was installed (tests); nullptr restores it.
    static SaveFileDialog& instance();
    static void setInstance(SaveFileDialog* dialog);
};

class OpenFileDialog {
public:
    virtual ~OpenFileDialog() = default;

    // Asks, modally, for one existing file with one of the extensions
    // (without the dot). The chosen path, or none when the user cancelled.
    // Throws PlatformError when the dialog cannot be shown.
    virtual std::optional<QString> askOpenPath(const QString& title, const QStringList& extensions) = 0;

    static OpenFileDialog& instance();
    static void setInstance(OpenFileDialog* dialog);
};

class FileOpener {
public:
    virtual ~FileOpener() = default;

    // Opens a local file with the system's default application for it.
    // Throws PlatformError when that fails.
    virtual void open(const QString& path) = 0;

    static FileOpener& instance();
    static void setInstance(FileOpener* opener);
};

} // namespace velmora::platform
