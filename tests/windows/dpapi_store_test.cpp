// Runs under wine: values round-trip through DPAPI into one file that never
// holds them in clear.
#include "platform/win/dpapi_store.h"

#include <windows.h>

#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

using namespace velmora::platform::win;

namespace {

// Each test works in a folder of the temp directory named after the process id, so programs
// running at the same time do not share it.
class DpapiStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        folder_ = std::filesystem::path(temp) / (L"velmora-dpapi-" + std::to_wstring(GetCurrentProcessId()));
        // Process ids are reused, so a run that was cut short may have left a folder of this name.
        std::filesystem::remove_all(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // None of these folders exist after SetUp, so the first write has to create them.
    std::filesystem::path file() const { return folder_ / L"Velmora" / L"Velmora" / L"key_store.dat"; }
    // The raw file content, for looking for clear text. A missing file gives an empty string.
    std::string bytes() const
    {
        std::ifstream in(file(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Iterating a missing folder throws, so call this only after a write has created it.
    int leftoverTemporaries() const
    {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(file().parent_path()))
            count += entry.path().extension() == L".tmp";
        return count;
    }

    std::filesystem::path folder_;
};

const std::string accents = "\xC3\xA9 \xC3\xA0 \xC3\xBC"; // "é à ü"

} // namespace

TEST_F(DpapiStoreTest, roundTripsValuesAndKeepsThemProtected)
{
    DpapiStore store(file());
    // A missing file is Absent, not Failed: having stored nothing yet is no error.
    EXPECT_EQ(store.read("media_catalog_auth_token").status, DpapiStatus::Absent) << "no file yet";
    ASSERT_TRUE(store.write("media_catalog_auth_token", accents));
    ASSERT_TRUE(store.write("remembered_email", "someone@example.org"));
    ASSERT_TRUE(store.write("media_catalog_auth_token", "token " + accents)); // replaces

    // A second object on the same file shows that the values come from disk and not from the first
    // object's memory.
    DpapiStore again(file());
    const auto token = again.read("media_catalog_auth_token");
    EXPECT_EQ(token.status, DpapiStatus::Ok);
    EXPECT_EQ(token.value, "token " + accents);
    EXPECT_EQ(again.read("remembered_email").value, "someone@example.org");
    // Both token values contain this text, so one search covers the replaced value as well as the
    // current one.
    EXPECT_EQ(bytes().find(accents), std::string::npos);
    EXPECT_EQ(bytes().find("someone@example.org"), std::string::npos);

    // Removing can be repeated: it also succeeds when the key is already gone, and the other entry
    // stays.
    EXPECT_TRUE(again.remove("remembered_email"));
    EXPECT_TRUE(again.remove("remembered_email")) << "an absent key";
    EXPECT_EQ(again.read("remembered_email").status, DpapiStatus::Absent);
    EXPECT_EQ(again.read("media_catalog_auth_token").status, DpapiStatus::Ok);
    EXPECT_EQ(leftoverTemporaries(), 0);
}

TEST_F(DpapiStoreTest, aDamagedFileReadsAsAFailureAndAWriteStartsItAfresh)
{
    DpapiStore store(file());
    ASSERT_TRUE(store.write("a", "1"));
    {
        std::ofstream out(file(), std::ios::binary | std::ios::trunc);
        out << "not a key store";
    }
    // Reading reports the damage, but writing replaces the whole file. "a" was lost with the old
    // content, so it is then Absent rather than Failed.
    EXPECT_EQ(store.read("a").status, DpapiStatus::Failed);
    ASSERT_TRUE(store.write("b", "2"));
    EXPECT_EQ(store.read("b").value, "2");
    EXPECT_EQ(store.read("a").status, DpapiStatus::Absent);
}

// Each writer stands for one running program with its own store object:
// every write of every one of them must survive.
TEST_F(DpapiStoreTest, concurrentWritersLoseNothing)
{
    constexpr int writers = 4;
    constexpr int keysEach = 15;
    // One slot per thread, sized before any thread starts, so the counts need no lock.
    std::vector<int> failures(writers, 0);
    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w) {
        // w is copied because the loop goes on changing it. failures is shared by reference and
        // outlives the threads, which are joined below.
        threads.emplace_back([this, w, &failures] {
            DpapiStore store(file());
            for (int k = 0; k < keysEach; ++k) {
                const std::string key = "w" + std::to_string(w) + "-k" + std::to_string(k);
                // Adds 1 for a write that fails. In all 4 x 15 = 60 keys are written, from "w0-k0"
                // to "w3-k14".
                failures[w] += !store.write(key, key + accents);
            }
        });
    }
    for (auto& t : threads)
        t.join();

    DpapiStore store(file());
    for (int w = 0; w < writers; ++w) {
        EXPECT_EQ(failures[w], 0) << "writer " << w;
        for (int k = 0; k < keysEach; ++k) {
            const std::string key = "w" + std::to_string(w) + "-k" + std::to_string(k);
            const auto read = store.read(key);
            EXPECT_EQ(read.status, DpapiStatus::Ok) << key;
            EXPECT_EQ(read.value, key + accents) << key;
        }
    }
    EXPECT_EQ(leftoverTemporaries(), 0);
}

TEST(DpapiFormat, decodesWhatItEncodesAndRejectsTruncatedFiles)
{
    // A zero byte inside a value, and an empty key with an empty value, must both survive, so the
    // format cannot treat either as an end mark.
    const std::map<std::string, std::string> entries = {
        {"k", std::string("v\0x", 3)}, {"", ""}, {"key", "value"}};
    const std::string encoded = encodeEntries(entries);
    EXPECT_EQ(decodeEntries(encoded), entries);
    // A shortened file gives no result at all, rather than the entries that are still whole.
    for (std::size_t cut : {std::size_t(1), std::size_t(3), std::size_t(7)})
        EXPECT_EQ(decodeEntries(encoded.substr(0, encoded.size() - cut)), std::nullopt) << cut;
    EXPECT_EQ(decodeEntries("other header\n"), std::nullopt);
}

TEST(DpapiFormat, defaultFileIsInTheRoamingSettingsFolder)
{
    // The path is checked from its end, since its beginning depends on the user's profile.
    const auto path = defaultStoreFile();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.filename(), L"key_store.dat");
    EXPECT_EQ(path.parent_path().filename(), L"Velmora");
    EXPECT_EQ(path.parent_path().parent_path().filename(), L"Velmora");
}
