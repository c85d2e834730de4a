#pragma once
#include <exception>
#include <optional>
#include <utility>

namespace velmora {

namespace detail {
// A change is a change of value: types without == always count as changed.
template <class V>
bool equalValues(const V& a, const V& b)
{
    if constexpr (requires { static_cast<bool>(a == b); })
        return a == b;
    else
        return false;
}
} // namespace detail

// The value of an asynchronous provider: loading, data or error. The last data
// stays available through reloads and failures, so a view never loses what it
// shows.
//  - first load:            kind Loading, no data
//  - own refresh:           the shown kind (Data or Error) stays, isLoading()
//  - dependency change:     kind Loading, previous data still in data()
//  - failure:               kind Error, previous data still in data()
template <class T>
class AsyncValue {
public:
    using Data = T;
    enum class Kind { Loading, Data, Error };

    AsyncValue() = default; // loading
    static AsyncValue loading() { return {}; }
    static AsyncValue data(T value)
    {
        AsyncValue v;
        v.kind_ = Kind::Data;
        v.loading_ = false;
        v.data_ = std::move(value);
        return v;
    }
    static AsyncValue error(std::exception_ptr error, std::optional<T> previous = std::nullopt)
    {
        AsyncValue v;
        v.kind_ = Kind::Error;
        v.loading_ = false;
        v.error_ = std::move(error);
        v.data_ = std::move(previous);
        return v;
    }

    // What a view shows.
    Kind kind() const { return kind_; }
    // A computation is in flight (first load, reload or refresh).
    bool isLoading() const { return loading_; }
    // Loading while the previous data or error stays shown.
    bool isRefreshing() const { return loading_ && kind_ != Kind::Loading; }

    bool hasData() const { return data_.has_value(); }
    // The current data, or the previous one while reloading or after a failure.
    const T& data() const { return *data_; }
    const T* dataOrNull() const { return data_ ? &*data_ : nullptr; }
    T dataOr(T fallback) const { return data_ ? *data_ : std::move(fallback); }

    bool hasError() const { return kind_ == Kind::Error; }
    std::exception_ptr error() const { return error_; }

    // The same value with a computation in flight over it.
    AsyncValue refreshing() const
    {
        AsyncValue v = *this;
        v.loading_ = true;
        return v;
    }
    AsyncValue reloading() const
    {
        AsyncValue v;
        v.data_ = data_;
        return v;
    }

    friend bool operator==(const AsyncValue& a, const AsyncValue& b)
    {
        if (a.kind_ != b.kind_ || a.loading_ != b.loading_ || a.error_ != b.error_ ||
            a.data_.has_value() != b.data_.has_value())
            return false;
        return !a.data_ || detail::equalValues(*a.data_, *b.data_);
    }

private:
    Kind kind_ = Kind::Loading;
    bool loading_ = true;
    std::optional<T> data_;
    std::exception_ptr error_;
};

} // namespace velmora
