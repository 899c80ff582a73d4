// Control characters spelled out as escapes, so that text from outside (a
// manifest path, a server's answer, an error reason) cannot end a printed
// line early or drive the terminal.
#pragma once

#include <string>
#include <string_view>

// Appends the JSON spelling of a character below U+0020: \b, \f, \n, \r and
// \t by name, the others as \u00xx (lower-case hex).
void append_escaped_control(std::string& out, char c);

enum class LineFeeds {
  escape,
  keep,  // for a text whose line breaks are the program's own layout
};

// The text with every control character (U+0000 to U+001F and U+007F to
// U+009F) escaped as append_escaped_control spells them, U+007F and up as
// \u007f to \u009f; line feeds as `line_feeds` says. All else, bytes that are
// not UTF-8 included, is kept.
std::string escape_control_characters(std::string_view text, LineFeeds line_feeds = LineFeeds::escape);
