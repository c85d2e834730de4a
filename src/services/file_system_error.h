#pragma once
#include <QString>

#include <stdexcept>

namespace velmora {

// A failed file or folder operation; `path` names the file involved, or is empty.
class FileSystemError : public std::runtime_error {
public:
    FileSystemError(const QString& message, QString path = {})
        : std::runtime_error(message.toStdString())
        , path_(std::move(path))
    { }

    QString message() const { return QString::fromStdString(what()); }
    const QString& path() const { return path_; }

private:
    QString path_;
};

} // namespace velmora
