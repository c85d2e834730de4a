/*
 * Adapts the file-backed DPAPI store to the coroutine interface. Each entry method checks the
 * store's path, converts the text to UTF-8, calls the store directly and turns a failure into a
 * KeyStoreError. Nothing here suspends, so the work is done by the time the Task is returned.
 */
#ifdef _WIN32
// DPAPI-protected values in a file of the settings folder.
#include "platform/key_store.h"
#include "platform/win/dpapi_store.h"

namespace velmora::platform {

namespace {

class DpapiKeyStore final : public KeyStore {
public:
    DpapiKeyStore()
        : store_(win::defaultStoreFile())
    { }

protected:
    QCoro::Task<std::optional<QString>> readEntry(QString key) override
    {
        checkFolder();
        const auto result = store_.read(key.toStdString());
        if (result.status == win::DpapiStatus::Failed)
            throw KeyStoreError("Lecture impossible dans le trousseau protégé");
        // Kept apart from Failed: a missing key is a normal answer, not an error.
        if (result.status == win::DpapiStatus::Absent)
            co_return std::nullopt;
        co_return QString::fromStdString(result.value);
    }

    QCoro::Task<void> writeEntry(QString key, QString value) override
    {
        checkFolder();
        if (!store_.write(key.toStdString(), value.toStdString()))
            throw KeyStoreError("Écriture impossible dans le trousseau protégé");
        // Makes this function a coroutine, so the exceptions above travel in the Task and surface
        // when it is awaited.
        co_return;
    }

    QCoro::Task<void> removeEntry(QString key) override
    {
        checkFolder();
        if (!store_.remove(key.toStdString()))
            throw KeyStoreError("Suppression impossible dans le trousseau protégé");
        co_return;
    }

private:
    void checkFolder() const
    {
        if (store_.file().empty())
            throw KeyStoreError("Dossier des réglages introuvable");
    }

    win::DpapiStore store_;
};

} // namespace

std::unique_ptr<KeyStore> KeyStore::createSystem()
{
    return std::make_unique<DpapiKeyStore>();
}

} // namespace velmora::platform
#endif
