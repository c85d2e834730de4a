#pragma once
#ifdef _WIN32
// The Authenticode check of a downloaded program. Free of Qt, so that it is
// cross-compiled and tested under wine on its own.
#include <string>

namespace velmora::platform::win {

// True only when WinVerifyTrust accepts the file's embedded signature
// (a chain to a trusted root, an intact file), without any user interface.
bool hasTrustedSignature(const std::wstring& file);

} // namespace velmora::platform::win
#endif
