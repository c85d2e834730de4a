#pragma once
// Collects the log lines written while it lives, as the terminal would show
// them: through the program's tagging handler (utils/log.h).
#include "utils/log.h"

#include <QString>
#include <QStringList>

namespace velmora::test {

class LogCapture {
public:
    LogCapture()
    {
        current_ = this;
        previous_ =
            qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
                current_->lines.append(text);
                if (type != QtDebugMsg && type != QtInfoMsg)
                    current_->warnings.append(text);
            });
        logging::install();
    }
    ~LogCapture()
    {
        qInstallMessageHandler(previous_);
        current_ = nullptr;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList lines;
    // The warnings, criticals and fatals among them: what the terminal shows by default.
    QStringList warnings;

private:
    static inline LogCapture* current_ = nullptr;
    QtMessageHandler previous_ = nullptr;
};

} // namespace velmora::test
