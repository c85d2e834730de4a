#pragma once
// The HttpException a request ends with; a request that succeeds (or fails in
// another way) fails the test.
#include "api/http/http_error.h"
#include "run_task.h"

#include <gtest/gtest.h>

namespace velmora::test {

template <typename T>
http::HttpException httpFailure(QCoro::Task<T> task)
{
    try {
        runTask(std::move(task));
    } catch (const http::HttpException& e) {
        return e;
    }
    ADD_FAILURE() << "the request succeeded";
    return http::HttpException(http::HttpErrorKind::unknown, "", QString());
}

} // namespace velmora::test
