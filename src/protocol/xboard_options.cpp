#include "protocol/xboard_options.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "search/search_style.h"

namespace {

constexpr size_t OPTION_TEXT_SIZE = 256;  // one option's feature text
constexpr size_t OPTION_NAME_SIZE = 64;   // longest option name read back

void describeSearch(char* text, size_t size) {
  const bool classic = searchStyle.load() == SEARCH_CLASSIC;
  snprintf(text, size, "Search -combo %sclassic /// %sselective", classic ? "*" : "", classic ? "" : "*");
}

// The options, in the order the dialog shows them; a new option is one more entry.
const XboardOption xboardOptions[] = {
    {"Search", describeSearch, setSearchStyle},
};

}  // namespace

void announceXboardOptions() {
  for (const XboardOption& o : xboardOptions) {
    char text[OPTION_TEXT_SIZE];
    o.describe(text, sizeof text);
    printf("feature option=\"%s\"\n", text);
  }
  fflush(stdout);
}

void doXboardOption(const char* args) {
  while (*args == ' ' || *args == '\t') ++args;
  const char* equals = strchr(args, '=');
  size_t n = equals ? size_t(equals - args) : strlen(args);
  while (n > 0 && (args[n - 1] == ' ' || args[n - 1] == '\t')) --n;
  char name[OPTION_NAME_SIZE];
  snprintf(name, sizeof name, "%.*s", int(n < sizeof name ? n : sizeof name - 1), args);
  for (const XboardOption& o : xboardOptions) {
    if (strlen(o.name) != n || strncasecmp(o.name, args, n) != 0) continue;
    if (!equals || !o.set(equals + 1)) printf("Error (bad option value): option %s\n", args);
    fflush(stdout);
    return;
  }
  printf("Error (unknown option): option %s\n", args);
  fflush(stdout);
}
