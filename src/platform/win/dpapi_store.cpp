/*
 * Keeps a map of keys to DPAPI-protected values in one file and changes it by reading the whole
 * file, altering the map and writing everything back. Reads take a shared lock, writes and
 * removals an exclusive one, before the store is opened. Bytes come in through loadFile and
 * decodeEntries and go out through encodeEntries and saveFile. Only the value asked for or written
 * goes through unprotect or protect; the other entries travel as stored.
 */
#ifdef _WIN32
#include "platform/win/dpapi_store.h"

// windows.h first: the other Win32 headers rely on its definitions.
#include <windows.h>

#include <dpapi.h>
#include <shlobj.h>

#include <atomic>
#include <cstdint>
#include <system_error>

namespace velmora::platform::win {

namespace {

constexpr std::string_view header = "VELMORA-KEYSTORE-1\n";
constexpr std::uint32_t maxField = 16u << 20;

void putLength(std::string& out, std::size_t n)
{
    // Lowest byte first: 300 (0x12C) becomes the bytes 2C 01 00 00.
    for (int i = 0; i < 4; ++i)
        out.push_back(char((n >> (8 * i)) & 0xff));
}

// Takes one length and its bytes off the front of the view. A failure may already have consumed
// the length, so the caller must give up the whole parse.
bool takeField(std::string_view& in, std::string& field)
{
    if (in.size() < 4)
        return false;
    std::uint32_t n = 0;
    // Without the cast to unsigned char, a byte such as 0xF0 would be sign-extended where char is
    // signed and spoil the higher bytes of the length.
    for (int i = 0; i < 4; ++i)
        n |= std::uint32_t(static_cast<unsigned char>(in[i])) << (8 * i);
    in.remove_prefix(4);
    if (n > maxField || in.size() < n)
        return false;
    field.assign(in.substr(0, n));
    in.remove_prefix(n);
    return true;
}

// Missing is kept apart from Failed because a write may start a new store over the first but must
// not replace a file it could not read.
enum class Load { Ok, Missing, Failed };

Load loadFile(const std::filesystem::path& file, std::string& bytes)
{
    HANDLE h = CreateFileW(
        file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? Load::Missing : Load::Failed;
    }
    LARGE_INTEGER size{};
    // Under 64 MiB (67108864 bytes), which also keeps the size within the DWORD that ReadFile
    // takes.
    bool ok = GetFileSizeEx(h, &size) && size.QuadPart < (64 << 20);
    if (ok) {
        bytes.resize(std::size_t(size.QuadPart));
        DWORD got = 0;
        ok = bytes.empty() ||
            (ReadFile(h, bytes.data(), DWORD(bytes.size()), &got, nullptr) && got == bytes.size());
    }
    CloseHandle(h);
    return ok ? Load::Ok : Load::Failed;
}

// Held while the file is read (shared) or changed (exclusive), so that two
// running programs never interleave a read-modify-write and a replace never
// meets an open file. The lock lives in a file of its own beside the store.
class FileLock {
public:
    // Waits until the lock is granted. OPEN_ALWAYS creates the lock file but not its folder, which
    // is how noFolder can tell a missing folder from other errors.
    FileLock(const std::filesystem::path& file, bool exclusive)
    {
        std::filesystem::path lockFile = file;
        lockFile += L".lock";
        handle_ = CreateFileW(lockFile.c_str(), GENERIC_READ | GENERIC_WRITE,
            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
            FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle_ == INVALID_HANDLE_VALUE) {
            error_ = GetLastError();
            return;
        }
        OVERLAPPED whole{};
        // One byte at offset 0 stands for the whole store; every user locks the same range, and
        // Windows allows a lock past the end of an empty file.
        held_ = LockFileEx(handle_, exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0, 0, 1, 0, &whole);
        if (!held_)
            error_ = GetLastError();
    }
    ~FileLock()
    {
        if (held_) {
            OVERLAPPED whole{};
            UnlockFileEx(handle_, 0, 1, 0, &whole);
        }
        if (handle_ != INVALID_HANDLE_VALUE)
            CloseHandle(handle_);
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool held() const { return held_; }
    // The folder does not exist: there is no file to read either.
    bool noFolder() const { return error_ == ERROR_PATH_NOT_FOUND; }

private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    bool held_ = false;
    DWORD error_ = ERROR_SUCCESS;
};

// A temporary file beside the store that no other writer can share.
HANDLE createTemporary(const std::filesystem::path& file, std::filesystem::path& temp)
{
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = file;
        // Process id, tick count and counter, as in key_store.dat.4120-98765-0.tmp; the counter
        // separates threads that arrive in the same tick.
        temp += L"." + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(GetTickCount64()) +
            L"-" + std::to_wstring(counter++) + L".tmp";
        HANDLE h =
            CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS)
            return h;
    }
    return INVALID_HANDLE_VALUE;
}

// Written to a temporary file, then moved over the store in one step, so a
// failure never leaves half a file. The caller holds the exclusive lock.
bool saveFile(const std::filesystem::path& file, const std::string& bytes)
{
    std::filesystem::path temp;
    HANDLE h = createTemporary(file, temp);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    bool ok = bytes.empty() ||
        (WriteFile(h, bytes.data(), DWORD(bytes.size()), &written, nullptr) && written == bytes.size());
    // The flush runs even after a failed write, and its own failure counts: the data must be on
    // disk before the move.
    ok = FlushFileBuffers(h) && ok;
    // Opened without sharing, the file could not be moved while this handle is open.
    CloseHandle(h);
    if (ok)
        ok = MoveFileExW(temp.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!ok)
        DeleteFileW(temp.c_str());
    return ok;
}

// Damaged means the bytes were read but do not parse: read() reports a failure, while a change
// goes on with an empty map.
enum class Entries { Ok, Damaged, Failed };

// The entries as stored (values protected); a missing file holds none.
Entries loadEntries(const std::filesystem::path& file, std::map<std::string, std::string>& entries)
{
    entries.clear();
    std::string bytes;
    switch (loadFile(file, bytes)) {
    case Load::Missing:
        return Entries::Ok;
    case Load::Failed:
        return Entries::Failed;
    case Load::Ok:
        break;
    }
    auto decoded = decodeEntries(bytes);
    if (!decoded)
        return Entries::Damaged;
    entries = std::move(*decoded);
    return Entries::Ok;
}

// A damaged file cannot be read back anyway: a write starts it afresh.
bool loadForChange(const std::filesystem::path& file, std::map<std::string, std::string>& entries)
{
    return loadEntries(file, entries) != Entries::Failed;
}

} // namespace

std::string encodeEntries(const std::map<std::string, std::string>& entries)
{
    std::string out(header);
    for (const auto& [key, value] : entries) {
        putLength(out, key.size());
        out += key;
        putLength(out, value.size());
        out += value;
    }
    return out;
}

std::optional<std::map<std::string, std::string>> decodeEntries(std::string_view bytes)
{
    // A file shorter than the header, even an empty one, compares unequal and counts as damaged;
    // the header alone gives an empty map.
    if (bytes.substr(0, header.size()) != header)
        return std::nullopt;
    bytes.remove_prefix(header.size());
    std::map<std::string, std::string> entries;
    while (!bytes.empty()) {
        std::string key;
        std::string value;
        // One bad field rejects the whole input, so no partial map is returned.
        if (!takeField(bytes, key) || !takeField(bytes, value))
            return std::nullopt;
        // Should a key occur twice, the later value wins.
        entries[key] = std::move(value);
    }
    return entries;
}

std::optional<std::string> protect(const std::string& clear)
{
    DATA_BLOB in{DWORD(clear.size()), reinterpret_cast<BYTE*>(const_cast<char*>(clear.data()))};
    DATA_BLOB out{};
    // The flag makes the call fail rather than prompt. The system allocates the output, which
    // LocalFree must release.
    if (!CryptProtectData(&in, L"Velmora", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        return std::nullopt;
    std::string blob(reinterpret_cast<const char*>(out.pbData), out.cbData);
    LocalFree(out.pbData);
    return blob;
}

std::optional<std::string> unprotect(const std::string& blob)
{
    DATA_BLOB in{DWORD(blob.size()), reinterpret_cast<BYTE*>(const_cast<char*>(blob.data()))};
    DATA_BLOB out{};
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        return std::nullopt;
    std::string clear(reinterpret_cast<const char*>(out.pbData), out.cbData);
    // Wiped before the free, so that this copy of the clear text does not linger in the heap;
    // SecureZeroMemory is not optimised away.
    SecureZeroMemory(out.pbData, out.cbData);
    LocalFree(out.pbData);
    return clear;
}

DpapiRead DpapiStore::read(const std::string& key) const
{
    const FileLock lock(file_, false);
    if (!lock.held())
        return {lock.noFolder() ? DpapiStatus::Absent : DpapiStatus::Failed, {}};
    std::map<std::string, std::string> entries;
    // A store file missing from an existing folder loads as an empty map, so the key below is
    // Absent, not Failed.
    if (loadEntries(file_, entries) != Entries::Ok)
        return {DpapiStatus::Failed, {}};
    const auto it = entries.find(key);
    if (it == entries.end())
        return {DpapiStatus::Absent, {}};
    auto clear = unprotect(it->second);
    if (!clear)
        return {DpapiStatus::Failed, {}};
    return {DpapiStatus::Ok, std::move(*clear)};
}

bool DpapiStore::write(const std::string& key, const std::string& value)
{
    std::error_code ec;
    // The folder must exist before the lock file can be created in it. The error is not examined,
    // because without the folder the lock fails next.
    std::filesystem::create_directories(file_.parent_path(), ec);
    const FileLock lock(file_, true);
    if (!lock.held())
        return false;
    std::map<std::string, std::string> entries;
    if (!loadForChange(file_, entries))
        return false;
    auto blob = protect(value);
    if (!blob)
        return false;
    entries[key] = std::move(*blob);
    return saveFile(file_, encodeEntries(entries));
}

bool DpapiStore::remove(const std::string& key)
{
    const FileLock lock(file_, true);
    if (!lock.held())
        return lock.noFolder(); // no folder, no file: nothing to remove
    std::map<std::string, std::string> entries;
    if (!loadForChange(file_, entries))
        return false;
    // Nothing changed, so the file is not rewritten.
    if (entries.erase(key) == 0)
        return true;
    return saveFile(file_, encodeEntries(entries));
}

std::filesystem::path defaultStoreFile()
{
    PWSTR folder = nullptr;
    if (FAILED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &folder)))
        return {};
    std::filesystem::path path(folder);
    CoTaskMemFree(folder);
    return path / L"Velmora" / L"Velmora" / L"key_store.dat";
}

} // namespace velmora::platform::win
#endif
