#include "theme/ui_defaults.h"

#include <QLocale>
#include <QQuickStyle>

namespace velmora {

void installUiDefaults()
{
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    QQuickStyle::setStyle(QStringLiteral("Basic"));
}

} // namespace velmora
