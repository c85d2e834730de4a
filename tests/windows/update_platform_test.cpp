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

// The test program also serves as the program to start: wmain at the end of the file handles
// "--write-arguments".
std::wstring selfPath()
{
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

// Windows' own parser is the judge, so the quoting is not checked against itself. The array and
// its strings are one block, so they are copied before LocalFree.
std::vector<std::wstring> splitLikeWindows(const std::wstring& line)
{
    int count = 0;
    wchar_t** argv = CommandLineToArgvW(line.c_str(), &count);
    std::vector<std::wstring> out(argv, argv + count);
    LocalFree(argv);
    return out;
}

// Each entry can go wrong in its own way: an empty argument may vanish, a space or tab splits, a
// quote ends the quoting, and a backslash counts differently when a quote follows it.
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
    // Quotes are added only where needed, so a plain switch stays as it is.
    EXPECT_EQ(quoteArgument(L"/SILENT"), L"/SILENT");
    EXPECT_EQ(quoteArgument(L""), L"\"\"");
    EXPECT_EQ(quoteArgument(L"a b"), L"\"a b\"");
    EXPECT_EQ(quoteArgument(L"a\"b"), L"\"a\\\"b\"");
    // The last backslash is doubled, or it would escape the closing quote. Backslashes with no
    // quote after them stay single, as the next case shows.
    EXPECT_EQ(quoteArgument(L"C:\\a b\\"), L"\"C:\\a b\\\\\"");
    EXPECT_EQ(quoteArgument(L"C:\\a\\b"), L"C:\\a\\b");

    const std::wstring program =
        L"C:\\Users\\Jo Ann\\AppData\\Local\\Temp\\Velmora-Update\\Velmora-Setup-1.4.0.exe";
    const std::vector<std::wstring> read = splitLikeWindows(commandLine(program, kAwkward));
    // One more than the arguments, for the program name at index 0. The loop below indexes by this
    // size, so a mismatch has to stop the test.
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
    // An old file of this name would be read as the child's answer.
    std::filesystem::remove(out);

    // The first two entries steer wmain in the child and are not echoed, so the expected text
    // starts at "/SILENT".
    std::vector<std::wstring> args = {L"--write-arguments", out.wstring(), L"/SILENT", L"/CLOSEAPPLICATIONS",
        L"/RESTARTAPPLICATIONS", L"two words"};
    ASSERT_TRUE(startProcess(selfPath(), args));

    // The child writes its arguments, one a line, then renames the file into place.
    std::wstring text;
    // startProcess does not wait, so the file is polled, with up to 600 x 50 ms = 30 seconds of
    // waiting. A missing file reads as empty text, which keeps the loop going.
    for (int i = 0; i < 600 && text.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::wifstream in(out);
        text.assign(std::istreambuf_iterator<wchar_t>(in), {});
    }
    std::filesystem::remove(out);
    EXPECT_EQ(text, L"/SILENT\n/CLOSEAPPLICATIONS\n/RESTARTAPPLICATIONS\ntwo words\n");

    EXPECT_FALSE(startProcess(L"C:\\no\\such\\Velmora-Setup.exe", {L"/SILENT"}));
}

namespace {

// The publisher this build was configured with; all three parts take part in the comparison.
const Publisher kBuildPublisher{VELMORA_PUBLISHER, VELMORA_PUBLISHER_ORGANIZATION, VELMORA_PUBLISHER_COUNTRY};

// Where cross_check.sh put the signed files it made for this run.
std::wstring fixture(const wchar_t* name)
{
    // Empty when the variable is unset, which the test using it checks before anything else.
    const wchar_t* dir = _wgetenv(L"VELMORA_SIGNED_FIXTURES");
    return dir ? std::wstring(dir) + L"\\" + name : std::wstring();
}

// Shares reading, writing and deletion itself, so for an existing file a sharing refusal comes
// from how another handle was opened. OPEN_EXISTING makes sure that asking creates nothing.
bool opensFor(const std::wstring& file, DWORD access)
{
    const HANDLE h = CreateFileW(file.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(h);
    return true;
}

} // namespace

TEST(UpdateSignature, RefusesUnsignedAndMissingFiles)
{
    // With the build's publisher, and with none at all.
    for (const Publisher& publisher : {kBuildPublisher, Publisher{}}) {
        EXPECT_FALSE(hasTrustedSignature(selfPath(), publisher)) << "the test program carries no signature";
        EXPECT_FALSE(hasTrustedSignature(L"C:\\no\\such\\Velmora-Setup.exe", publisher));
    }
}

// Files signed at test time with throw-away certificates (openssl and
// osslsigncode, by cross_check.sh), all under one throw-away root. Under wine
// WinVerifyTrust really checks the file's digest and the signer, but it
// accepts a chain whose root is in no store and checks no revocation: an
// untrusted root and a revoked certificate cannot be tested here, only on
// Windows.
TEST(UpdateSignature, AcceptsOnlyAnIntactFileSignedByTheBuildsPublisher)
{
    // Without the folder every path would be empty, and the cases expecting a refusal would pass
    // for the wrong reason.
    ASSERT_FALSE(fixture(L"right.exe").empty()) << "VELMORA_SIGNED_FIXTURES is not set";
    const struct {
        const wchar_t* file;
        bool accepted;
        const char* why;
    } cases[] = {
        {L"right.exe", true, "the build's publisher"},
        {L"foreign-name.exe", false, "another common name"},
        {L"foreign-organization.exe", false, "the same common name, another organisation"},
        {L"foreign-country.exe", false, "the same common name and organisation, another country"},
        {L"changed.exe", false, "changed after signing"},
        {L"unsigned.exe", false, "no signature"},
        {L"missing.exe", false, "no file"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hasTrustedSignature(fixture(c.file), kBuildPublisher), c.accepted) << c.why;
        // The same answer is expected while the file is held, which shows that the hold does not
        // keep the signature check from reading it.
        HeldFile held(fixture(c.file));
        EXPECT_EQ(hasTrustedSignature(fixture(c.file), kBuildPublisher), c.accepted) << c.why << ", held";
    }
}

TEST(UpdateSignature, AHeldFileCannotBeChangedOrDeletedUntilReleased)
{
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::filesystem::path copy =
        std::filesystem::path(temp) / (L"velmora-held-" + std::to_wstring(GetCurrentProcessId()) + L".exe");
    const std::filesystem::path moved = copy.wstring() + L".moved";
    const std::filesystem::path out = copy.wstring() + L".txt";
    // A copy is used because Windows itself protects the file of a running program, which would
    // hide what the hold adds.
    std::filesystem::copy_file(selfPath(), copy, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove(out);
    {
        HeldFile held(copy.wstring());
        ASSERT_TRUE(held.isHeld());
        EXPECT_TRUE(opensFor(copy.wstring(), GENERIC_READ)) << "the check and the start read it";
        EXPECT_FALSE(opensFor(copy.wstring(), GENERIC_WRITE));
        // Deleting and renaming both need DELETE access, which the hold does not share, so the two
        // calls below fail as well.
        EXPECT_FALSE(opensFor(copy.wstring(), DELETE));
        EXPECT_FALSE(DeleteFileW(copy.c_str()));
        EXPECT_FALSE(MoveFileW(copy.c_str(), moved.c_str()));
        // The held program still starts.
        ASSERT_TRUE(startProcess(copy.wstring(), {L"--write-arguments", out.wstring(), L"/SILENT"}));
        // Waiting inside this block shows that the program ran while its file was still held.
        std::wstring text;
        for (int i = 0; i < 600 && text.empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            std::wifstream in(out);
            text.assign(std::istreambuf_iterator<wchar_t>(in), {});
        }
        EXPECT_EQ(text, L"/SILENT\n");
    }
    // A file already open for writing cannot be held.
    {
        // The writer shares reading and writing, so it is the hold's own terms that fail: it does
        // not accept a handle already open for writing.
        const HANDLE writer = CreateFileW(copy.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(writer, INVALID_HANDLE_VALUE);
        EXPECT_FALSE(HeldFile(copy.wstring()).isHeld());
        CloseHandle(writer);
    }
    EXPECT_FALSE(HeldFile(L"C:\\no\\such\\Velmora-Setup.exe").isHeld());
    // Released: the program may go. The started copy may still run a moment.
    bool removed = false;
    // Windows does not delete the file of a running program, so this retries, sleeping 50 ms up to
    // 100 times, about 5 seconds.
    for (int i = 0; i < 100 && !removed; ++i) {
        removed = DeleteFileW(copy.c_str()) != 0;
        if (!removed)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(removed);
    std::filesystem::remove(out);
}

TEST(UpdateSignature, OnlyTheBuildsPublisherSigns)
{
    ASSERT_FALSE(kBuildPublisher.commonName.empty());
    EXPECT_TRUE(isExpectedPublisher(kBuildPublisher, kBuildPublisher));
    // Copies the build's publisher and replaces one field through a pointer to member. The other
    // two still match, so a refusal can only come from the changed one.
    const auto with = [](auto field, std::wstring value) {
        Publisher p = kBuildPublisher;
        p.*field = std::move(value);
        return p;
    };
    const std::wstring cn = kBuildPublisher.commonName;
    // Swaps the case of every letter, so the names differ in nothing else.
    std::wstring otherCase = cn;
    for (wchar_t& ch : otherCase)
        ch = iswupper(ch) ? towlower(ch) : towupper(ch);
    // The near misses call for exact equality: a comparison that trimmed spaces, ignored case or
    // accepted a common beginning would let one of them through.
    const struct {
        Publisher signer;
        const char* why;
    } foreign[] = {
        {Publisher{}, "no signer"},
        {with(&Publisher::commonName, L""), "no common name"},
        {with(&Publisher::commonName, L"Someone Else Ltd"), "another publisher"},
        {with(&Publisher::commonName, cn + L" "), "a trailing space"},
        {with(&Publisher::commonName, L" " + cn), "a leading space"},
        {with(&Publisher::commonName, cn + L" Ltd"), "a longer name"},
        {with(&Publisher::commonName, cn.substr(0, cn.size() - 1)), "a shorter name"},
        {with(&Publisher::commonName, otherCase), "another case"},
        {with(&Publisher::organization, L""), "no organisation"},
        {with(&Publisher::organization, kBuildPublisher.organization + L" Ltd"), "another organisation"},
        {with(&Publisher::country, L""), "no country"},
        {with(&Publisher::country, L"US"), "another country"},
    };
    for (const auto& c : foreign)
        EXPECT_FALSE(isExpectedPublisher(c.signer, kBuildPublisher)) << c.why;
    // Each incomplete publisher is compared with itself, so equality alone would accept it. The
    // empty field has to be refused on its own account.
    for (auto field : {&Publisher::commonName, &Publisher::organization, &Publisher::country}) {
        const Publisher incomplete = with(field, L"");
        EXPECT_FALSE(isExpectedPublisher(incomplete, incomplete))
            << "a publisher with an empty field matches nothing";
    }
}

// The program plays two parts. Started with "--write-arguments" and a path it writes the remaining
// arguments there and exits; otherwise it runs the tests. The first part comes before
// InitGoogleTest, so the child's arguments are echoed before the test library can take any out.
int wmain(int argc, wchar_t** argv)
{
    if (argc >= 3 && std::wstring(argv[1]) == L"--write-arguments") {
        const std::filesystem::path target = argv[2];
        // Written under another name and renamed once complete, so the waiting test finds either
        // no file or the whole text. The inner block closes the stream first, as Windows may
        // refuse to rename an open file.
        const std::filesystem::path partial = target.wstring() + L".part";
        {
            std::wofstream out(partial);
            // Index 0 is the program, 1 the switch and 2 the path, so the arguments to echo start
            // at 3.
            for (int i = 3; i < argc; ++i)
                out << argv[i] << L"\n";
        }
        std::filesystem::rename(partial, target);
        return 0;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
