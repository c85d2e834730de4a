#pragma once

#include <QString>

namespace velmora {

// The servers' addresses: build settings, overridden at run time by the
// environment variables of the same names (development and tests), with every
// trailing "/" removed.
QString catalogBaseUrl();
QString portalBaseUrl();

} // namespace velmora
