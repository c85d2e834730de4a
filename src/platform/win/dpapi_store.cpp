#ifdef _WIN32
#include "platform/win/dpapi_store.h"

#include <windows.h>
#include <dpapi.h>
#include <shlobj.h>

#include <cstdint>
#include <system_error>

namespace velmora::platform::win {

namespace {

constexpr std::string_view header = "VELMORA-KEYSTORE-1\n";
constexpr std::uint32_t maxField = 16u << 20;

void putLength(std::string& out, std::size_t n)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(char((n >> (8 * i)) & 0xff));
}

bool takeField(std::string_view& in, std::string& field)
{
    if (in.size() < 4)
        return false;
    std::uint32_t n = 0;
    for (int i = 0; i < 4; ++i)
        n |= std::uint32_t(static_cast<unsigned char>(in[i])) << (8 * i);
    in.remove_prefix(4);
    if (n > maxField || in.size() < n)
        return false;
    field.assign(in.substr(0, n));
    in.remove_prefix(n);
    return true;
}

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

// Written beside the file, then moved over it, so a failure never leaves half a file.
bool saveFile(const std::filesystem::path& file, const std::string& bytes)
{
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    std::filesystem::path temp = file;
    temp += L".tmp";
    HANDLE h =
        CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    bool ok = bytes.empty() ||
        (WriteFile(h, bytes.data(), DWORD(bytes.size()), &written, nullptr) && written == bytes.size());
    ok = FlushFileBuffers(h) && ok;
    CloseHandle(h);
    if (ok)
        ok = MoveFileExW(temp.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!ok)
        DeleteFileW(temp.c_str());
    return ok;
}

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
    if (bytes.substr(0, header.size()) != header)
        return std::nullopt;
    bytes.remove_prefix(header.size());
    std::map<std::string, std::string> entries;
    while (!bytes.empty()) {
        std::string key;
        std::string value;
        if (!takeField(bytes, key) || !takeField(bytes, value))
            return std::nullopt;
        entries[key] = std::move(value);
    }
    return entries;
}

std::optional<std::string> protect(const std::string& clear)
{
    DATA_BLOB in{DWORD(clear.size()), reinterpret_cast<BYTE*>(const_cast<char*>(clear.data()))};
    DATA_BLOB out{};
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
    SecureZeroMemory(out.pbData, out.cbData);
    LocalFree(out.pbData);
    return clear;
}

DpapiRead DpapiStore::read(const std::string& key) const
{
    std::map<std::string, std::string> entries;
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
    std::map<std::string, std::string> entries;
    if (!loadForChange(file_, entries))
        return false;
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
