#include "memory_key_store.h"
#include "platform/key_store.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace velmora;
using platform::KeyStore;

namespace {

QStringList g_log;
void record(QtMsgType, const QMessageLogContext&, const QString& message)
{
    g_log << message;
}

// QCoro::waitFor never returns from a task that throws: the error comes back as text.
QCoro::Task<QString> keyStoreFailureOf(QCoro::Task<void> task)
{
    try {
        co_await task;
    } catch (const platform::KeyStoreError& e) {
        co_return QString::fromUtf8(e.what());
    }
    co_return QString();
}

std::optional<QString> readKey(KeyStore& store, const QString& key)
{
    return QCoro::waitFor(store.read(key));
}

} // namespace

// Needs the test command's session bus with an unlocked key ring (scripts/test.sh).
TEST(KeyStore, roundTripsThroughTheSecretService)
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "no session bus: run through scripts/test.sh";
    auto store = KeyStore::createSystem();
    const QString key = QString("velmora_test_%1").arg(QCoreApplication::applicationPid());
    const QString value = QString::fromUtf8("é à ü — jeton");

    EXPECT_EQ(readKey(*store, key), std::nullopt);
    EXPECT_EQ(QCoro::waitFor(keyStoreFailureOf(store->write(key, "premier"))), "");
    EXPECT_EQ(QCoro::waitFor(keyStoreFailureOf(store->write(key, value))), "") << "a write replaces";
    EXPECT_EQ(readKey(*store, key), value);
    EXPECT_EQ(QCoro::waitFor(keyStoreFailureOf(store->remove(key))), "");
    EXPECT_EQ(readKey(*store, key), std::nullopt);
    EXPECT_EQ(QCoro::waitFor(keyStoreFailureOf(store->remove(key))), "") << "removing an absent key succeeds";
}

TEST(KeyStore, aFailedReadCountsAsAnAbsentKeyAndLogsOnlyTheKeyName)
{
    test::MemoryKeyStore store;
    store.entries["media_catalog_auth_token"] = "secret-token-value";
    store.failReads = true;
    g_log.clear();
    const QtMessageHandler previous = qInstallMessageHandler(record);
    const auto value = readKey(store, "media_catalog_auth_token");
    store.failWrites = true;
    const QString writeError =
        QCoro::waitFor(keyStoreFailureOf(store.write("remembered_password", "hunter2")));
    qInstallMessageHandler(previous);

    EXPECT_EQ(value, std::nullopt);
    EXPECT_FALSE(writeError.isEmpty()) << "a failed write reaches the caller";
    ASSERT_EQ(g_log.size(), 2);
    EXPECT_TRUE(g_log[0].contains("media_catalog_auth_token"));
    EXPECT_TRUE(g_log[1].contains("remembered_password"));
    for (const QString& line : g_log) {
        EXPECT_FALSE(line.contains("secret-token-value")) << line.toStdString();
        EXPECT_FALSE(line.contains("hunter2")) << line.toStdString();
    }
}
