#pragma once
// Waiting in GoogleTest bodies. Qt's QTRY_* macros report to QTest, which
// GoogleTest never reads: a timed-out QTRY_* returns from the test and lets it
// pass. These wait while the event loop runs, then fail the test for real.
#include <QTest>
#include <QVariant>

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

namespace velmora::test {

inline constexpr int kWaitMs = 5000;

template <class A, class B>
bool sameValue(const A& actual, const B& expected)
{
    if constexpr (std::is_floating_point_v<A> || std::is_floating_point_v<B>)
        return qFuzzyCompare(double(actual), double(expected));
    else
        return actual == expected;
}

template <class T>
std::string shown(const T& value)
{
    if constexpr (std::is_pointer_v<T>)
        return value ? "an object" : "null";
    else
        return QVariant::fromValue(value).toString().toStdString();
}

} // namespace velmora::test

#define WAIT_UNTIL_FOR(condition, ms)                                                                        \
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(condition); }, ms)) << "waited for: " #condition
#define WAIT_UNTIL(condition) WAIT_UNTIL_FOR(condition, ::velmora::test::kWaitMs)

#define WAIT_EQ_FOR(actual, expected, ms)                                                                    \
    do {                                                                                                     \
        [[maybe_unused]] const bool settled =                                                                \
            QTest::qWaitFor([&] { return ::velmora::test::sameValue((actual), (expected)); }, ms);           \
        ASSERT_TRUE(::velmora::test::sameValue((actual), (expected)))                                        \
            << #actual " == " #expected ", got " << ::velmora::test::shown(actual);                          \
    } while (false)
#define WAIT_EQ(actual, expected) WAIT_EQ_FOR(actual, expected, ::velmora::test::kWaitMs)
