#ifdef _WIN32
#include "platform/win/authenticode.h"

#include <windows.h>

#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

namespace velmora::platform::win {

namespace {

// The subject common name of the file's first signer, from the state that
// WinVerifyTrust kept; empty when it cannot be read.
std::wstring signerName(HANDLE state)
{
    CRYPT_PROVIDER_DATA* provider = WTHelperProvDataFromStateData(state);
    if (!provider)
        return {};
    CRYPT_PROVIDER_SGNR* signer = WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0);
    if (!signer)
        return {};
    CRYPT_PROVIDER_CERT* certificate = WTHelperGetProvCertFromChain(signer, 0);
    if (!certificate || !certificate->pCert)
        return {};
    char commonName[] = szOID_COMMON_NAME;
    const DWORD length =
        CertGetNameStringW(certificate->pCert, CERT_NAME_ATTR_TYPE, 0, commonName, nullptr, 0);
    if (length <= 1)
        return {};
    std::wstring name(length, L'\0');
    CertGetNameStringW(certificate->pCert, CERT_NAME_ATTR_TYPE, 0, commonName, name.data(), length);
    name.resize(length - 1);
    return name;
}

} // namespace

bool isExpectedPublisher(const std::wstring& signer, const std::wstring& publisher)
{
    return !publisher.empty() && signer == publisher;
}

bool hasTrustedSignature(const std::wstring& file, const std::wstring& publisher)
{
    if (publisher.empty())
        return false;

    WINTRUST_FILE_INFO fileInfo{};
    fileInfo.cbStruct = sizeof fileInfo;
    fileInfo.pcwszFilePath = file.c_str();

    WINTRUST_DATA data{};
    data.cbStruct = sizeof data;
    data.dwUIChoice = WTD_UI_NONE;
    // Every certificate of the chain, the signer's and the authorities', is
    // checked for revocation.
    data.fdwRevocationChecks = WTD_REVOKE_WHOLECHAIN;
    data.dwProvFlags = WTD_REVOCATION_CHECK_CHAIN;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &fileInfo;
    data.dwStateAction = WTD_STATEACTION_VERIFY;

    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    const LONG status = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    const bool trusted =
        status == ERROR_SUCCESS && isExpectedPublisher(signerName(data.hWVTStateData), publisher);

    data.dwStateAction = WTD_STATEACTION_CLOSE;
    WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    return trusted;
}

} // namespace velmora::platform::win
#endif
