#include "fake_clock.h"
#include "memory_key_store.h"
#include "platform/key_store.h"
#include "wait_until.h"

#include <QCoreApplication>
#include <QProcess>

#include <csignal>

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

namespace {

// A call to the store run to its end in the background; `ended` once it has.
struct Pending {
    bool ended = false;
    std::optional<QString> value;
    QString error;
};

QCoro::Task<> readInto(KeyStore& store, QString key, Pending* out)
{
    out->value = co_await store.read(key);
    out->ended = true;
}

QCoro::Task<> writeInto(KeyStore& store, QString key, QString value, Pending* out)
{
    out->error = co_await keyStoreFailureOf(store.write(key, value));
    out->ended = true;
}

} // namespace

// A store that never answers holds no caller past the limit: a read gives no
// key, a write fails, and until the unanswered call ends the next calls fail
// at once instead of waiting again. Its late answer changes nothing.
TEST(KeyStore, aStoreThatNeverAnswersGivesUpEachCallWithinTheLimit)
{
    test::FakeClock clock;
    auto store = std::make_shared<test::MemoryKeyStore>();
    store->entries["media_catalog_auth_token"] = "jeton";
    store->hold();
    Pending read;
    auto reading = readInto(*store, "media_catalog_auth_token", &read);
    EXPECT_EQ(store->waiting(), 1);
    clock.advance(KeyStore::callLimitMs - 1);
    EXPECT_FALSE(read.ended);
    clock.advance(1);
    ASSERT_TRUE(read.ended);
    EXPECT_EQ(read.value, std::nullopt);

    Pending write;
    auto writing = writeInto(*store, "remembered_password", "hunter2", &write);
    ASSERT_TRUE(write.ended) << "the store is known not to answer";
    EXPECT_EQ(write.error, QStringLiteral("Trousseau indisponible."));
    EXPECT_EQ(store->waiting(), 1) << "not asked";

    // The store answers again: the late answer is dropped, the next call waits for it.
    store->release();
    EXPECT_EQ(readKey(*store, "media_catalog_auth_token"), QStringLiteral("jeton"));
    EXPECT_EQ(QCoro::waitFor(keyStoreFailureOf(store->write("remembered_password", "hunter2"))), QString());
}

// The desktop's Secret Service hung (its daemon stopped): the call is given
// up at the limit instead of after D-Bus's 25 s, and the key reads as absent.
TEST(KeyStore, aHungSecretServiceGivesAnAbsentKeyWithinTheLimit)
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "no session bus: run through scripts/test.sh";
    QProcess ask;
    ask.start(QStringLiteral("dbus-send"),
        {"--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
            "org.freedesktop.DBus.GetConnectionUnixProcessID", "string:org.freedesktop.secrets"});
    ASSERT_TRUE(ask.waitForFinished(10000));
    const QByteArray answer = ask.readAllStandardOutput();
    const qsizetype at = answer.indexOf("uint32 ");
    if (at < 0)
        GTEST_SKIP() << "no Secret Service on this bus";
    const pid_t daemon = pid_t(answer.mid(at + 7).trimmed().toLongLong());
    ASSERT_GT(daemon, 0);
    // This session's own daemon, started by the test command.
    ASSERT_EQ(::kill(daemon, SIGSTOP), 0);
    struct Resume {
        pid_t pid;
        ~Resume() { ::kill(pid, SIGCONT); }
    } resume{daemon};

    test::FakeClock clock;
    auto store = KeyStore::createSystem();
    Pending read;
    auto reading = readInto(*store, QStringLiteral("velmora_test_hung"), &read);
    QCoreApplication::processEvents();
    clock.advance(KeyStore::callLimitMs);
    WAIT_UNTIL(read.ended);
    EXPECT_EQ(read.value, std::nullopt);
}
