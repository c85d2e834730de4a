# The headers force-included into every source of the application library
# (precompiled): by the library itself, the Windows syntax pass and the fuzz
# targets' build of its parsers.
set(VELMORA_APP_PRECOMPILED_HEADERS
  <QObject> <QString> <QByteArray> <QVariant> <QList> <QHash> <QUrl> <QDateTime>
  <QtQml/qqml.h> <memory> <optional> <string> <vector> <functional>)
