// A command step's outcome: a value, or the error that the step built (a text,
// unless the step names another type).
#pragma once

#include <string>
#include <utility>
#include <variant>

template <class T, class E = std::string>
class Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  static Result failure(E error) { return Result(std::in_place_index<1>, std::move(error)); }

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  const E& error() const { return std::get<1>(state_); }

 private:
  template <std::size_t I, class V>
  Result(std::in_place_index_t<I> tag, V&& v) : state_(tag, std::forward<V>(v)) {}
  std::variant<T, E> state_;
};

// Nothing to return on success.
struct Unit {
  friend bool operator==(Unit, Unit) = default;
};
using Status = Result<Unit>;
inline Status success() { return Unit{}; }

// Shorthand for returning an error from a function whose result type is known.
struct Failure {
  std::string error;
  template <class T>
  operator Result<T>() && { return Result<T>::failure(std::move(error)); }
};
inline Failure fail(std::string error) { return Failure{std::move(error)}; }
