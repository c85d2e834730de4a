#pragma once
#include <QString>
#include <QStringList>

#include <memory>

namespace velmora::platform {

// Starts programs as new processes: never through a shell, with the program's
// environment and working folder, and without waiting for them.
class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;

    // False when the process could not be started.
    virtual bool startDetached(const QString& program, const QStringList& arguments) = 0;

    // The system's launcher unless one was installed (tests); nullptr restores it.
    static ProcessLauncher& instance();
    static void setInstance(ProcessLauncher* launcher);
};

// Whether a downloaded program carries a signature the system trusts, made
// by `publisher` (the signer's common name) of the build's organisation and
// country, with no certificate of its chain revoked (Authenticode on
// Windows). Elsewhere programs are not signed this way and every file passes.
bool hasTrustedSignature(const QString& file, const QString& publisher);

// A downloaded program held unchanged from its check to its start: on Windows
// it stays open, shared for reading only, so that nobody writes, replaces or
// deletes it in between. Elsewhere nothing is held and it always holds.
class ProgramHold {
public:
    explicit ProgramHold(const QString& file);
    ~ProgramHold();
    ProgramHold(const ProgramHold&) = delete;
    ProgramHold& operator=(const ProgramHold&) = delete;

    bool isHeld() const;

private:
    struct Held;
    std::unique_ptr<Held> held_;
};

} // namespace velmora::platform
