/*
 * Checks that a key store wrapped around another holds its operations back until a window has
 * shown its first frame, or until a time limit runs out. Small coroutines await the wrapper and
 * leave their results in the test's locals. The tests run the event loop and compare those locals
 * with the operations the in-memory store recorded.
 */
#include "shell/first_frame_key_store.h"
#include "support/memory_key_store.h"
#include "wait_until.h"

#include <QCoreApplication>
#include <QQuickWindow>

#include <gtest/gtest.h>

using velmora::FirstFrameKeyStore;
using velmora::test::MemoryKeyStore;

namespace {

using Outcome = std::optional<QString>;

// The outer optional fills only when the read finishes, so a finished read that found no value
// still differs from a pending one.
QCoro::Task<void> readInto(velmora::platform::KeyStore& store, QString key, std::optional<Outcome>& out)
{
    out = co_await store.read(std::move(key));
}

QCoro::Task<void> writeThenRemove(velmora::platform::KeyStore& store, QStringList& log)
{
    co_await store.write(QStringLiteral("a"), QStringLiteral("1"));
    log << "written";
    co_await store.remove(QStringLiteral("a"));
    log << "removed";
}

QCoro::Task<void> failingWrite(velmora::platform::KeyStore& store, QStringList& log)
{
    // Either way one line is logged, so a wait on the log's size ends and the last line tells
    // which happened.
    try {
        co_await store.write(QStringLiteral("b"), QStringLiteral("2"));
        log << "written despite the failure";
    } catch (const velmora::platform::KeyStoreError&) {
        log << "failed";
    }
}

TEST(FirstFrameKeyStore, ReadsWaitForTheWindowsFirstFrame)
{
    auto inner = std::make_unique<MemoryKeyStore>();
    // Taken before the move empties the pointer; valid only while the wrapper keeps the inner
    // store alive.
    MemoryKeyStore& memory = *inner;
    memory.entries.insert(QStringLiteral("token"), QStringLiteral("abc"));
    QQuickWindow window;
    window.resize(200, 100);
    // A limit far beyond the test's length, so only the frame can release the read.
    FirstFrameKeyStore store(std::move(inner), &window, 600'000);

    std::optional<Outcome> read;
    auto task = readInto(store, QStringLiteral("token"), read);
    QCoreApplication::processEvents();
    EXPECT_FALSE(read.has_value());
    EXPECT_TRUE(memory.operations.isEmpty());

    window.show();
    WAIT_UNTIL(read.has_value());
    EXPECT_EQ(*read, Outcome(QStringLiteral("abc")));
    EXPECT_EQ(memory.operations, QStringList{QStringLiteral("read:token")});
}

TEST(FirstFrameKeyStore, AWindowNeverShownHoldsTheStoreOnlyForAMoment)
{
    auto inner = std::make_unique<MemoryKeyStore>();
    MemoryKeyStore& memory = *inner;
    QQuickWindow window;
    // The window stays hidden, so only this short limit can release the write.
    FirstFrameKeyStore store(std::move(inner), &window, 20);

    QStringList log;
    auto task = writeThenRemove(store, log);
    QCoreApplication::processEvents();
    EXPECT_TRUE(log.isEmpty());
    WAIT_UNTIL(log.size() == 2);
    EXPECT_EQ(memory.operations, (QStringList{QStringLiteral("write:a"), QStringLiteral("remove:a")}));

    // A failure still reaches the caller.
    memory.failWrites = true;
    auto failing = failingWrite(store, log);
    WAIT_UNTIL(log.size() == 3);
    EXPECT_EQ(log.last(), QStringLiteral("failed"));
}

} // namespace
