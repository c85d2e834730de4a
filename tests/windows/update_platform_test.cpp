// Runs under wine: the installer hand-off's Windows parts. Arguments reach a
// started program unchanged, a missing program fails to start, and files
// without a trusted signature are refused.
#include "platform/win/authenticode.h"
#include "platform/win/process_start.h"

#include <windows.h>

#include <shellapi.h>

#include <chrono>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

using namespace velmora::platform::win;

namespace {

std::wstring selfPath()
{
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

std::vector<std::wstring> splitLikeWindows(const std::wstring& line)
{
    int count = 0;
    wchar_t** argv = CommandLineToArgvW(line.c_str(), &count);
    std::vector<std::wstring> out(argv, argv + count);
    LocalFree(argv);
    return out;
}

const std::vector<std::wstring> kAwkward = {
    L"/SILENT",
    L"",
    L"two words",
    L"quote\"inside",
    L"C:\\dir with space\\",
    L"back\\\\slashes\\\"quoted",
    L"tab\there",
    L"\u00e9t\u00e9",
};

} // namespace

TEST(UpdateProcessStart, QuotesEveryArgumentSoWindowsReadsItBack)
{
    EXPECT_EQ(quoteArgument(L"/SILENT"), L"/SILENT");
    EXPECT_EQ(quoteArgument(L""), L"\"\"");
    EXPECT_EQ(quoteArgument(L"a b"), L"\"a b\"");
    EXPECT_EQ(quoteArgument(L"a\"b"), L"\"a\\\"b\"");
    EXPECT_EQ(quoteArgument(L"C:\\a b\\"), L"\"C:\\a b\\\\\"");
    EXPECT_EQ(quoteArgument(L"C:\\a\\b"), L"C:\\a\\b");

    const std::wstring program =
        L"C:\\Users\\Jo Ann\\AppData\\Local\\Temp\\Velmora-Update\\Velmora-Setup-1.4.0.exe";
    const std::vector<std::wstring> read = splitLikeWindows(commandLine(program, kAwkward));
    ASSERT_EQ(read.size(), kAwkward.size() + 1);
    EXPECT_EQ(read[0], program);
    for (std::size_t i = 0; i < kAwkward.size(); ++i)
        EXPECT_EQ(read[i + 1], kAwkward[i]) << i;
}

TEST(UpdateProcessStart, StartsTheProgramWithItsArgumentsWithoutWaiting)
{
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::filesystem::path out =
        std::filesystem::path(temp) / (L"velmora-start-" + std::to_wstring(GetCurrentProcessId()) + L".txt");
    std::filesystem::remove(out);

    std::vector<std::wstring> args = {L"--write-arguments", out.wstring(), L"/SILENT", L"/CLOSEAPPLICATIONS",
        L"/RESTARTAPPLICATIONS", L"two words"};
    ASSERT_TRUE(startProcess(selfPath(), args));

    // The child writes its arguments, one a line, then renames the file into place.
    std::wstring text;
    for (int i = 0; i < 600 && text.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::wifstream in(out);
        text.assign(std::istreambuf_iterator<wchar_t>(in), {});
    }
    std::filesystem::remove(out);
    EXPECT_EQ(text, L"/SILENT\n/CLOSEAPPLICATIONS\n/RESTARTAPPLICATIONS\ntwo words\n");

    EXPECT_FALSE(startProcess(L"C:\\no\\such\\Velmora-Setup.exe", {L"/SILENT"}));
}

TEST(UpdateSignature, RefusesUnsignedAndMissingFiles)
{
    // With the build's publisher, and with none at all.
    for (const std::wstring& publisher : {std::wstring(VELMORA_PUBLISHER), std::wstring()}) {
        EXPECT_FALSE(hasTrustedSignature(selfPath(), publisher)) << "the test program carries no signature";
        EXPECT_FALSE(hasTrustedSignature(L"C:\\no\\such\\Velmora-Setup.exe", publisher));
    }
}

TEST(UpdateSignature, OnlyTheBuildsPublisherSigns)
{
    const std::wstring publisher = VELMORA_PUBLISHER;
    ASSERT_FALSE(publisher.empty());
    EXPECT_TRUE(isExpectedPublisher(publisher, publisher));
    const struct {
        std::wstring signer;
        const char* why;
    } foreign[] = {
        {L"", "no signer name"},
        {L"Someone Else Ltd", "another publisher"},
        {publisher + L" ", "a trailing space"},
        {L" " + publisher, "a leading space"},
        {publisher + L" Ltd", "a longer name"},
        {publisher.substr(0, publisher.size() - 1), "a shorter name"},
    };
    for (const auto& c : foreign)
        EXPECT_FALSE(isExpectedPublisher(c.signer, publisher)) << c.why;
    std::wstring otherCase = publisher;
    for (wchar_t& ch : otherCase)
        ch = iswupper(ch) ? towlower(ch) : towupper(ch);
    EXPECT_FALSE(isExpectedPublisher(otherCase, publisher)) << "another case";
    EXPECT_FALSE(isExpectedPublisher(L"", L"")) << "an empty publisher matches nothing";
}

int wmain(int argc, wchar_t** argv)
{
    if (argc >= 3 && std::wstring(argv[1]) == L"--write-arguments") {
        const std::filesystem::path target = argv[2];
        const std::filesystem::path partial = target.wstring() + L".part";
        {
            std::wofstream out(partial);
            for (int i = 3; i < argc; ++i)
                out << argv[i] << L"\n";
        }
        std::filesystem::rename(partial, target);
        return 0;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
