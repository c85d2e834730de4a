#ifdef _WIN32
#include "platform/win/authenticode.h"

#include <windows.h>

#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

namespace velmora::platform::win {

namespace {

// One attribute of the certificate's subject; empty when absent.
std::wstring subjectAttribute(PCCERT_CONTEXT certificate, const char* oid)
{
    void* type = const_cast<char*>(oid);
    const DWORD length = CertGetNameStringW(certificate, CERT_NAME_ATTR_TYPE, 0, type, nullptr, 0);
    if (length <= 1)
        return {};
    std::wstring text(length, L'\0');
    CertGetNameStringW(certificate, CERT_NAME_ATTR_TYPE, 0, type, text.data(), length);
    text.resize(length - 1);
    return text;
}

// The subject of the file's first signer, from the state that WinVerifyTrust
// kept; empty fields when it cannot be read.
Publisher signerOf(HANDLE state)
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
    return {subjectAttribute(certificate->pCert, szOID_COMMON_NAME),
        subjectAttribute(certificate->pCert, szOID_ORGANIZATION_NAME),
        subjectAttribute(certificate->pCert, szOID_COUNTRY_NAME)};
}

} // namespace

bool isExpectedPublisher(const Publisher& signer, const Publisher& publisher)
{
    return !publisher.commonName.empty() && !publisher.organization.empty() && !publisher.country.empty() &&
        signer == publisher;
}

bool hasTrustedSignature(const std::wstring& file, const Publisher& publisher)
{
    if (!isExpectedPublisher(publisher, publisher))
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
        status == ERROR_SUCCESS && isExpectedPublisher(signerOf(data.hWVTStateData), publisher);

    data.dwStateAction = WTD_STATEACTION_CLOSE;
    WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    return trusted;
}

HeldFile::HeldFile(const std::wstring& file)
{
    // Others may read it (the check, the process start) but neither write nor
    // delete it; the start's own open asks for no more than that.
    const HANDLE handle = CreateFileW(
        file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE)
        handle_ = handle;
}

HeldFile::~HeldFile()
{
    if (handle_)
        CloseHandle(static_cast<HANDLE>(handle_));
}

} // namespace velmora::platform::win
#endif
