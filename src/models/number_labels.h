#pragma once
#include <QString>
#include <QtGlobal>

namespace velmora {

// The number's digits left-padded with "0" to at least `width` digits; a minus
// sign goes in front of the padding.
QString zeroPadded(qint64 number, int width);

} // namespace velmora
