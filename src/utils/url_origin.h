#pragma once
#include <QUrl>

namespace velmora {

// Scheme, host and port (the scheme's default when absent) are equal.
bool sameOrigin(const QUrl& a, const QUrl& b);

} // namespace velmora
