// How a command body's outcome answers its call: a result as its JSON text,
// an error text as a JSON string.
#pragma once

#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "game_files/model.hpp"
#include "runtime/command_request.hpp"
#include "runtime/error_reply.hpp"
#include "utils/result.hpp"

std::string encode_result(Unit);                                  // null
std::string encode_result(const std::string& text);               // a JSON string
std::string encode_result(const std::vector<std::string>& list);  // an array of strings
std::string encode_result(const std::optional<std::string>& text);
std::string encode_result(const std::optional<DownloadState>& state);  // compact form or null

template <class T>
CommandReply encode_outcome(const T& value) {
  return {true, encode_result(value)};
}

template <class T>
CommandReply encode_outcome(const Result<T>& outcome) {
  return outcome ? CommandReply{true, encode_result(outcome.value())} : error_reply(outcome.error());
}
