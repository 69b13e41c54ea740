// What an operation that can fail gives back: its value, or a line saying why it failed. The
// toolbox's one way of reporting a failure; the message is for the user, without the
// program's name.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace tb {

// Why an operation failed, to build a failed Result from: `return Failure{"..."};`.
struct Failure {
    std::string why;
};

template <class T>
class Result {
  public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Failure failure) : state_(std::in_place_index<1>, std::move(failure.why)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    // The value; only when ok().
    T& operator*() { return std::get<0>(state_); }
    const T& operator*() const { return std::get<0>(state_); }
    T* operator->() { return &std::get<0>(state_); }
    const T* operator->() const { return &std::get<0>(state_); }

    // Why it failed; only when not ok().
    const std::string& error() const { return std::get<1>(state_); }

  private:
    std::variant<T, std::string> state_;
};

// For an operation that gives nothing back but may fail: `return {};` when it worked.
template <>
class Result<void> {
  public:
    Result() = default;
    Result(Failure failure) : why_(std::move(failure.why)), failed_(true) {}

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const std::string& error() const { return why_; }

  private:
    std::string why_;
    bool failed_ = false;
};

}  // namespace tb
