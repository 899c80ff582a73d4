// Reads one call's arguments by key, as the command table asks for them, with
// the texts the page receives when an argument cannot be bound.
#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/command_request.hpp"
#include "utils/result.hpp"

// A JSON argument where it lies in the parsed arguments: values of any depth
// bind, since none is copied.
using BoundJson = std::reference_wrapper<const nlohmann::json>;

class ArgumentBinder {
 public:
  ArgumentBinder(std::string_view command, const CommandArguments& arguments);

  Result<std::string> text(std::string_view key);
  // A missing key and null both leave the argument absent.
  Result<std::optional<std::string>> optional_text(std::string_view key);
  Result<std::optional<std::vector<std::string>>> optional_list(std::string_view key);
  Result<std::vector<std::string>> list(std::string_view key);
  Result<double> number(std::string_view key);
  // Any JSON value, for arguments that take more than one shape.
  Result<BoundJson> value(std::string_view key);
  // Any JSON value; a missing key gives null.
  Result<BoundJson> optional_value(std::string_view key);

  // The texts of a failed binding, for checks a command makes beyond the type.
  Failure invalid_args(std::string_view key, std::string_view reason) const;
  Failure invalid_type(std::string_view key, const nlohmann::json& found, std::string_view expected) const;

 private:
  // The value under `key`, or nullptr when the arguments are no object or lack the key.
  Result<const nlohmann::json*> lookup(std::string_view key);
  // As lookup, but a missing key fails.
  Result<const nlohmann::json*> required(std::string_view key);
  Failure missing_key(std::string_view key) const;
  Result<std::vector<std::string>> strings(std::string_view key, const nlohmann::json& array) const;

  std::string_view command_;
  const CommandArguments& arguments_;
  std::optional<nlohmann::json> parsed_;  // parsed on the first keyed lookup
};
