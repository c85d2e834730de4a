#pragma once

#include <QString>

#include <exception>
#include <stdexcept>

namespace velmora {

// An error whose text is meant for the user as it is (sign-in failures and the like).
class MessageError : public std::runtime_error {
public:
    explicit MessageError(const QString& message);
    QString message() const { return QString::fromUtf8(what()); }
};

// The one French sentence for a failed catalog request.
QString friendlyErrorMessage(const std::exception& error);
QString friendlyErrorMessage(const std::exception_ptr& error);

} // namespace velmora
