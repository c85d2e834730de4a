#pragma once
// An environment variable set (or removed, for a null value) for the life of
// the object, then put back as it was.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace velmora::test {

class ScopedEnv {
public:
    ScopedEnv(const char* name, const QString& value)
        : name_(name)
        , saved_(qgetenv(name))
        , wasSet_(qEnvironmentVariableIsSet(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value.toUtf8());
    }
    ~ScopedEnv()
    {
        if (wasSet_)
            qputenv(name_, saved_);
        else
            qunsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    QByteArray saved_;
    bool wasSet_;
};

} // namespace velmora::test
