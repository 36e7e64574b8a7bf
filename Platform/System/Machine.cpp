/*
 * Tells the machine's name and the running program's path; a lookup that fails yields empty text,
 * not an error.
 */
#include "Platform/System/Machine.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "Platform/Runtime/Text.h"

namespace sys {

std::string computerName() {
  std::string name;
  if (const char* v = std::getenv("QOR_COMPUTER_NAME"); v && *v) {
    name = v;
  } else {
    char buf[HOST_NAME_MAX + 1] = {};
    if (gethostname(buf, sizeof buf - 1) == 0) name = buf;
  }
  // "build7.lan" gives "BUILD7"; without a dot, find returns npos and the whole name stays.
  name = name.substr(0, name.find('.'));
  return rt::left(rt::ucase(name), 15);
}

std::string runningProgramPath() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

}  // namespace sys
