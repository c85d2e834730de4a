#pragma once
#ifdef _WIN32
// The Authenticode check of a downloaded program. Free of Qt, so that it is
// cross-compiled and tested under wine on its own.
#include <string>

namespace velmora::platform::win {

// The signer's subject as the check compares it: the common name alone would
// let any certificate issued to another holder of the same name pass.
struct Publisher {
    std::wstring commonName; // CN
    std::wstring organization; // O
    std::wstring country; // C

    bool operator==(const Publisher&) const = default;
};

// True only when WinVerifyTrust accepts the file's embedded signature (a
// chain to a trusted root, an intact file, no certificate of the chain
// revoked, checked online: a revocation that cannot be checked refuses), and
// the signer's subject is `publisher`. No user interface.
bool hasTrustedSignature(const std::wstring& file, const Publisher& publisher);

// The signer's subject against the expected publisher: the same texts, case
// included; a publisher with an empty field matches nothing.
bool isExpectedPublisher(const Publisher& signer, const Publisher& publisher);

// A file held open from its check to its start, shared for reading only:
// while held nobody can write, replace, rename or delete it.
class HeldFile {
public:
    explicit HeldFile(const std::wstring& file);
    ~HeldFile();
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;

    // False when the file is missing or already open for writing or deletion.
    bool isHeld() const { return handle_ != nullptr; }

private:
    void* handle_ = nullptr;
};

} // namespace velmora::platform::win
#endif
