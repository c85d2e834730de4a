#pragma once
// Pieces shared by the console's panels: the French count labels, the
// clock-driven pause and the text of a failure shown to the administrator.
#include <QCoroTask>
#include <QString>

#include <exception>

namespace velmora {

// "1 dossier", "2 dossiers": singular for 0 and 1.
QString countLabel(qint64 count, const QString& noun);
// A failure's text, shown after a panel's " : ": the server's own sentence
// when its answer carried one, else the client's French one; never the
// request's kind and verb. The first "Exception: " is taken out.
QString failureText(const std::exception& error);
QString failureText(const std::exception_ptr& error);
// Resumes after ms on the application's clock (a fake one in tests).
QCoro::Task<void> pauseFor(int ms);

} // namespace velmora
