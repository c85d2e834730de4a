/*
 * Reads, writes and deletes text entries, each through its own qtkeychain job run inside a
 * coroutine. An entry method makes the job, awaits run(), then sorts the job's error into a value,
 * an absence or a KeyStoreError. The coroutine owns the job until its result has been read.
 */
#ifndef _WIN32
// The Secret Service through qtkeychain; its insecure plain-text fallback is
// never used.
#include "platform/key_store.h"

#include "utils/log.h"

#include <QCoroSignal>
#include <qt6keychain/keychain.h>

namespace velmora::platform {

namespace {

const QString serviceName = QStringLiteral("Velmora");

// The coroutine resumes on the job's finished signal, when the job may still be on the call stack,
// so deletion is left to the event loop.
struct LaterDeleter {
    void operator()(QObject* object) const { object->deleteLater(); }
};
template <class Job>
using JobPtr = std::unique_ptr<Job, LaterDeleter>;

template <class Job>
JobPtr<Job> makeJob(const QString& key)
{
    JobPtr<Job> job(new Job(serviceName));
    // JobPtr is the only owner; a job deleting itself after finishing would be gone before its
    // error and text are read.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

QCoro::Task<void> run(QKeychain::Job* job)
{
    // The wait is set up before start(), so a job that finishes at once is not missed.
    auto finished = qCoro(job, &QKeychain::Job::finished);
    job->start();
    co_await finished;
}

// The service's own text (D-Bus errors, program names) goes to the log only:
// the person reads the French sentence.
KeyStoreError failure(const char* what, const QKeychain::Job& job)
{
    qCDebug(lcKeyStore).noquote() << what << "-" << int(job.error()) << job.errorString();
    return KeyStoreError(std::string(what) + ".");
}

class SecretServiceKeyStore final : public KeyStore {
protected:
    QCoro::Task<std::optional<QString>> readEntry(QString key) override
    {
        auto job = makeJob<QKeychain::ReadPasswordJob>(key);
        co_await run(job.get());
        if (job->error() == QKeychain::EntryNotFound)
            co_return std::nullopt;
        if (job->error() != QKeychain::NoError)
            throw failure("Lecture impossible dans le trousseau protégé", *job);
        co_return job->textData();
    }

    QCoro::Task<void> writeEntry(QString key, QString value) override
    {
        auto job = makeJob<QKeychain::WritePasswordJob>(key);
        job->setTextData(value);
        co_await run(job.get());
        if (job->error() != QKeychain::NoError)
            throw failure("Écriture impossible dans le trousseau protégé", *job);
    }

    QCoro::Task<void> removeEntry(QString key) override
    {
        auto job = makeJob<QKeychain::DeletePasswordJob>(key);
        co_await run(job.get());
        // A missing entry counts as removed, which lets remove() succeed on an absent key.
        if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
            throw failure("Suppression impossible dans le trousseau protégé", *job);
    }
};

} // namespace

std::unique_ptr<KeyStore> KeyStore::createSystem()
{
    return std::make_unique<SecretServiceKeyStore>();
}

} // namespace velmora::platform
#endif
