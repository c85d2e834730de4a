#pragma once
#ifdef _WIN32
// The Authenticode check of a downloaded program. Free of Qt, so that it is
// cross-compiled and tested under wine on its own.
#include <string>

namespace velmora::platform::win {

// True only when WinVerifyTrust accepts the file's embedded signature (a
// chain to a trusted root, an intact file, no certificate of the chain
// revoked, checked online: a revocation that cannot be checked refuses), and
// the signer's subject common name is `publisher`. No user interface.
bool hasTrustedSignature(const std::wstring& file, const std::wstring& publisher);

// The signer's name against the expected publisher: the same text, case
// included; an empty publisher matches nothing.
bool isExpectedPublisher(const std::wstring& signer, const std::wstring& publisher);

} // namespace velmora::platform::win
#endif
