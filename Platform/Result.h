#pragma once
// Failures are values: a result holds either a value or an error's description.
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace qb {

struct Error {
    std::string description;
    bool operator==(const Error&) const = default;
};

template <class T>
class Result {
public:
    Result(T value) : v_(std::move(value)) {}
    Result(Error e) : v_(std::move(e)) {}
    static Result failure(std::string description) { return Result(Error{std::move(description)}); }

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }
    const T& value() const& { return std::get<0>(v_); }
    T& value() & { return std::get<0>(v_); }
    T&& value() && { return std::get<0>(std::move(v_)); }
    const T& operator*() const& { return value(); }
    const T* operator->() const { return &value(); }
    const Error& error() const { return std::get<1>(v_); }

private:
    std::variant<T, Error> v_;
};

// A result without a value: success, or an error.
class Status {
public:
    Status() = default;
    Status(Error e) : error_(std::move(e)) {}
    static Status success() { return {}; }
    static Status failure(std::string description) { return Status(Error{std::move(description)}); }
    bool ok() const { return !error_.has_value(); }
    explicit operator bool() const { return ok(); }
    const Error& error() const { return *error_; }

private:
    std::optional<Error> error_;
};

} // namespace qb
