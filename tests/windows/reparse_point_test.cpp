// Runs under wine: plain files and folders, and a missing path, are no
// reparse points. Wine 8 makes a link as a Unix one and reports no reparse
// attribute for it: only Windows shows the links themselves.
#include "platform/win/reparse_point.h"

#include <windows.h>

#include <string>

#include <gtest/gtest.h>

using velmora::platform::win::isReparsePoint;

namespace {

class ReparsePoint : public ::testing::Test {
protected:
    void SetUp() override
    {
        wchar_t temp[MAX_PATH];
        ASSERT_NE(GetTempPathW(MAX_PATH, temp), 0u);
        root_ = std::wstring(temp) + L"velmora-reparse-" + std::to_wstring(GetCurrentProcessId());
        ASSERT_TRUE(CreateDirectoryW(root_.c_str(), nullptr));
        HANDLE file = CreateFileW(
            path(L"file.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        CloseHandle(file);
        ASSERT_TRUE(CreateDirectoryW(path(L"folder").c_str(), nullptr));
    }
    void TearDown() override
    {
        DeleteFileW(path(L"file.txt").c_str());
        RemoveDirectoryW(path(L"folder").c_str());
        RemoveDirectoryW(root_.c_str());
    }
    std::wstring path(const wchar_t* name) const { return root_ + L"\\" + name; }

    std::wstring root_;
};

} // namespace

TEST_F(ReparsePoint, PlainFilesAndFoldersAreNone)
{
    for (const wchar_t* name : {L"file.txt", L"folder", L"missing"})
        EXPECT_FALSE(isReparsePoint(path(name))) << "not a link";
    EXPECT_FALSE(isReparsePoint(root_));
}
