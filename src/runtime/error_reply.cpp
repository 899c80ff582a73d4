/*
 * Builds failed replies whose body is the error text as a JSON string.
 */
#include "runtime/error_reply.hpp"

#include "utils/json_string.hpp"

CommandReply error_reply(const std::string& error) { return {false, json_string(error)}; }

CommandReply command_not_found(const std::string& name) { return error_reply("Command " + name + " not found"); }
