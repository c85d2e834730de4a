// Runs under wine: the wide command line reaches the host as UTF-8.
#include "win/win_api.h"

#include <gtest/gtest.h>

TEST(WinCommandLine, ArgumentsArriveAsUtf8WithoutTheProgramPath)
{
    const auto args = velmora::host::win::readCommandLineArguments();
    ASSERT_FALSE(args.empty());
    EXPECT_EQ(args.back(), "\xC3\xA9");
    for (const auto& a : args)
        EXPECT_EQ(a.find("host_tests.exe"), std::string::npos);
}
