#pragma once
#ifdef _WIN32
// Values protected with DPAPI (the user's data-protection key) in one file.
// Free of Qt, so that it is cross-compiled and tested under wine on its own.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::platform::win {

enum class DpapiStatus { Ok, Absent, Failed };

struct DpapiRead {
    DpapiStatus status;
    std::string value; // UTF-8, when Ok
};

class DpapiStore {
public:
    explicit DpapiStore(std::filesystem::path file)
        : file_(std::move(file))
    { }

    DpapiRead read(const std::string& key) const;
    bool write(const std::string& key, const std::string& value);
    // Removing an absent key succeeds.
    bool remove(const std::string& key);
    const std::filesystem::path& file() const { return file_; }

private:
    std::filesystem::path file_;
};

// %APPDATA%\Velmora\Velmora\key_store.dat; empty when the folder is unknown.
std::filesystem::path defaultStoreFile();

// The file: a header line, then per entry the key and its protected value,
// each as a 32-bit little-endian length and its bytes. Keys are clear text.
std::string encodeEntries(const std::map<std::string, std::string>& entries);
std::optional<std::map<std::string, std::string>> decodeEntries(std::string_view bytes);

std::optional<std::string> protect(const std::string& clear);
std::optional<std::string> unprotect(const std::string& blob);

} // namespace velmora::platform::win
#endif
