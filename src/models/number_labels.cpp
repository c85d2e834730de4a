#include "models/number_labels.h"

namespace velmora {

QString zeroPadded(qint64 number, int width)
{
    // Unsigned magnitude, so that the smallest qint64 has one too.
    const quint64 magnitude = number < 0 ? quint64(0) - quint64(number) : quint64(number);
    const QString digits = QString::number(magnitude).rightJustified(width, QLatin1Char('0'));
    return number < 0 ? QLatin1Char('-') + digits : digits;
}

} // namespace velmora
