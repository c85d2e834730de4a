#pragma once
#ifdef _WIN32
// Starting a program with CreateProcessW: no shell, no inherited handles, the
// caller's environment and working folder. Free of Qt, so that it is
// cross-compiled and tested under wine on its own.
#include <string>
#include <string_view>
#include <vector>

namespace velmora::platform::win {

// One argument written so that CommandLineToArgvW (and the C runtime) read it
// back unchanged.
std::wstring quoteArgument(std::wstring_view argument);

// The program, then each argument, separated by single spaces.
std::wstring commandLine(const std::wstring& program, const std::vector<std::wstring>& arguments);

// Starts the program and returns at once; false when it could not be started.
bool startProcess(const std::wstring& program, const std::vector<std::wstring>& arguments);

} // namespace velmora::platform::win
#endif
