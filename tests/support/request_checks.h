#pragma once
// The body a recorded request carried: exactly the given JSON text, or none at
// all (then no Content-Type either).
#include "scripted_server.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace velmora::test {

inline void expectJsonBody(const RecordedRequest& sent, const std::optional<std::string>& body)
{
    if (body) {
        EXPECT_EQ(sent.body, *body);
        EXPECT_EQ(sent.header("Content-Type"), "application/json");
    } else {
        EXPECT_EQ(sent.body, "");
        EXPECT_FALSE(sent.hasHeader("Content-Type"));
    }
}

// nullptr: no body.
inline void expectJsonBody(const RecordedRequest& sent, const char* body)
{
    expectJsonBody(sent, body ? std::optional<std::string>(body) : std::nullopt);
}

} // namespace velmora::test
