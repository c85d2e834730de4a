/*
 * Starts programs detached and answers for a downloaded file's signature and hold, each with a
 * Windows branch and one for other systems. On Windows, paths become native wide strings and the
 * work goes to the win helpers; elsewhere QProcess starts the program, and both file checks answer
 * true without reading the file. Callers reach the launcher through ProcessLauncher::instance(),
 * which prefers one set by setInstance().
 */
#include "platform/process_launcher.h"

#ifdef _WIN32
#include "platform/win/authenticode.h"
#include "platform/win/process_start.h"

#include <QDir>
#else
#include <QProcess>
#endif

#include <vector>

namespace velmora::platform {

namespace {

class SystemProcessLauncher final : public ProcessLauncher {
public:
    bool startDetached(const QString& program, const QStringList& arguments) override
    {
#ifdef _WIN32
        std::vector<std::wstring> args;
        for (const QString& a : arguments)
            args.push_back(a.toStdWString());
        return win::startProcess(QDir::toNativeSeparators(program).toStdWString(), args);
#else
        // QProcess runs the program itself (fork and exec), never a shell.
        return QProcess::startDetached(program, arguments);
#endif
    }
};

// Returned by reference so that instance() reads and setInstance() writes the same pointer. It is
// not owned: an installed launcher must stay alive until it is replaced.
ProcessLauncher*& installed()
{
    static ProcessLauncher* launcher = nullptr;
    return launcher;
}

} // namespace

ProcessLauncher& ProcessLauncher::instance()
{
    static SystemProcessLauncher system;
    return installed() ? *installed() : system;
}

void ProcessLauncher::setInstance(ProcessLauncher* launcher)
{
    installed() = launcher;
}

bool hasTrustedSignature(const QString& file, const QString& publisher)
{
#ifdef _WIN32
    const win::Publisher expected{publisher.toStdWString(),
        QStringLiteral(VELMORA_PUBLISHER_ORGANIZATION).toStdWString(),
        QStringLiteral(VELMORA_PUBLISHER_COUNTRY).toStdWString()};
    return win::hasTrustedSignature(QDir::toNativeSeparators(file).toStdWString(), expected);
#else
    (void)file;
    (void)publisher;
    return true;
#endif
}

#ifdef _WIN32
struct ProgramHold::Held {
    explicit Held(const QString& file)
        : file(QDir::toNativeSeparators(file).toStdWString())
    { }
    win::HeldFile file;
};

ProgramHold::ProgramHold(const QString& file)
    : held_(std::make_unique<Held>(file))
{ }

bool ProgramHold::isHeld() const
{
    return held_->file.isHeld();
}
#else
struct ProgramHold::Held { };

ProgramHold::ProgramHold(const QString&)
{ }

bool ProgramHold::isHeld() const
{
    return true;
}
#endif

// Defined where Held is complete, which unique_ptr needs to delete it.
ProgramHold::~ProgramHold() = default;

} // namespace velmora::platform
