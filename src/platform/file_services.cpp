#include "platform/file_services.h"

#include "utils/log.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QKeyEvent>
#include <QPalette>
#include <QStandardPaths>
#include <QUrl>
#include <QWindow>

namespace velmora::platform {

namespace {

// The look given to Qt's own file dialogs; a native dialog keeps the system's.
std::optional<QPalette>& dialogLook()
{
    static std::optional<QPalette> look;
    return look;
}

// While a dialog of ours runs, a key already down when it opened acts nowhere
// in it: its repeats (marked or not: X sends a held key as release and press
// pairs) and its release are dropped, so a held Return that opened a save
// dialog never answers it. A press that comes after a real release is fresh.
class FreshKeysOnly final : public QObject {
public:
    explicit FreshKeysOnly(QWidget* dialog)
        : dialog_(dialog)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~FreshKeysOnly() override { QCoreApplication::instance()->removeEventFilter(this); }
    FreshKeysOnly(const FreshKeysOnly&) = delete;
    FreshKeysOnly& operator=(const FreshKeysOnly&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const auto type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
            return false;
        // At the dialog's window, before any of its widgets sees the key.
        if (!watched->isWindowType() || watched != dialog_->windowHandle())
            return false;
        return drops(static_cast<QKeyEvent*>(event));
    }

private:
    // Within this long of a release, a press of the same key is its repeat.
    static constexpr quint64 kRepeatGapMs = 60;
    struct Seen {
        bool heldBefore = false;
        bool released = false;
        quint64 releasedAt = 0;
    };

    bool drops(const QKeyEvent* key)
    {
        const bool known = keys_.contains(key->key());
        Seen& seen = keys_[key->key()];
        if (key->type() == QEvent::KeyRelease) {
            if (!known)
                seen.heldBefore = true; // it went down before the dialog opened
            if (!key->isAutoRepeat()) {
                seen.released = true;
                seen.releasedAt = key->timestamp();
            }
            return seen.heldBefore;
        }
        if (!known) {
            seen.heldBefore = key->isAutoRepeat();
            return seen.heldBefore;
        }
        if (seen.heldBefore && seen.released && key->timestamp() >= seen.releasedAt &&
            key->timestamp() - seen.releasedAt >= kRepeatGapMs && !key->isAutoRepeat())
            seen.heldBefore = false; // let go and pressed again
        seen.released = false;
        return seen.heldBefore;
    }

    QWidget* dialog_;
    QHash<int, Seen> keys_;
};

class SystemSaveFileDialog final : public SaveFileDialog {
public:
    std::optional<QString> askSavePath(
        const QString& title, const QString& proposedName, const QString& extension) override
    {
        // Qt's file dialog is a widget: it needs the widgets application.
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            throw PlatformError(QStringLiteral("la fenêtre d'enregistrement n'est pas disponible."));
        const QString filter = QStringLiteral("PDF (*.%1)").arg(extension);
        QFileDialog dialog(nullptr, title, QDir(saveDialogFolder()).filePath(proposedName), filter);
        dialog.setObjectName(QStringLiteral("saveFileDialog"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        if (dialogLook())
            dialog.setPalette(*dialogLook());
        const FreshKeysOnly freshKeys(&dialog);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        const QString path = dialog.selectedFiles().constFirst();
        if (path.isEmpty())
            return std::nullopt;
        return path;
    }
};

class SystemOpenFileDialog final : public OpenFileDialog {
public:
    std::optional<QString> askOpenPath(const QString& title, const QStringList& extensions) override
    {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            throw PlatformError(QStringLiteral("la fenêtre d'ouverture n'est pas disponible."));
        QStringList patterns;
        for (const QString& extension : extensions)
            patterns.append(QStringLiteral("*.") + extension);
        const QString filter =
            patterns.join(QLatin1Char(' ')).prepend(QStringLiteral("(")).append(QLatin1Char(')'));
        QFileDialog dialog(nullptr, title, QDir::homePath(), filter);
        dialog.setObjectName(QStringLiteral("openFileDialog"));
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        const FreshKeysOnly freshKeys(&dialog);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        const QString path = dialog.selectedFiles().constFirst();
        if (path.isEmpty())
            return std::nullopt;
        return path;
    }
};

class SystemFileOpener final : public FileOpener {
public:
    void open(const QString& path) override
    {
        // Without a launcher, Qt says so in English before our own line.
        const logging::QtLineSilencer silence("Unable to detect a launcher for ");
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
            throw PlatformError(QStringLiteral("aucune application n'a pu ouvrir le fichier."));
    }
};

} // namespace

void setFileDialogLook(const QPalette& look)
{
    dialogLook() = look;
}

QString saveDialogFolder()
{
    // A folder that does not exist would make the dialog open in the working
    // directory.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

namespace {

SaveFileDialog*& installedDialog()
{
    static SaveFileDialog* dialog = nullptr;
    return dialog;
}

OpenFileDialog*& installedOpenDialog()
{
    static OpenFileDialog* dialog = nullptr;
    return dialog;
}

FileOpener*& installedOpener()
{
    static FileOpener* opener = nullptr;
    return opener;
}

} // namespace

SaveFileDialog& SaveFileDialog::instance()
{
    static SystemSaveFileDialog system;
    return installedDialog() ? *installedDialog() : system;
}

void SaveFileDialog::setInstance(SaveFileDialog* dialog)
{
    installedDialog() = dialog;
}

OpenFileDialog& OpenFileDialog::instance()
{
    static SystemOpenFileDialog system;
    return installedOpenDialog() ? *installedOpenDialog() : system;
}

void OpenFileDialog::setInstance(OpenFileDialog* dialog)
{
    installedOpenDialog() = dialog;
}

FileOpener& FileOpener::instance()
{
    static SystemFileOpener system;
    return installedOpener() ? *installedOpener() : system;
}

void FileOpener::setInstance(FileOpener* opener)
{
    installedOpener() = opener;
}

} // namespace velmora::platform
