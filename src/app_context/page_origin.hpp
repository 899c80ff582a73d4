// Where the page that makes a call was loaded from.
#pragma once

#include <string>

struct PageOrigin {
  bool local;       // served from the embedded files on our own scheme
  std::string url;  // the page's URL
};
