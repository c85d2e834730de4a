#pragma once

#include <string>
#include <vector>

namespace standin {

// A one-page PDF document (Helvetica, WinAnsi) holding the given lines, with a
// correct cross-reference table. Lines are UTF-8; characters outside Latin-1
// become "?" (typographic apostrophes become "'").
std::string makePdf(const std::string& title, const std::vector<std::string>& lines);

} // namespace standin
