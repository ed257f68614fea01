#include "protocol/xboard_options.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "game/number_text.h"
#include "search/root_moves.h"
#include "search/search_style.h"

namespace {

constexpr size_t OPTION_TEXT_SIZE = 256;  // one option's feature text
constexpr size_t OPTION_NAME_SIZE = 64;   // longest option name read back

void describeSearch(char* text, size_t size) {
  const bool classic = searchStyle.load() == SEARCH_CLASSIC;
  snprintf(text, size, "Search -combo %sclassic /// %sselective", classic ? "*" : "", classic ? "" : "*");
}

void describeLines(char* text, size_t size) {
  snprintf(text, size, "MultiPV -spin %d %d %d", searchLines.load(), MIN_SEARCH_LINES, MAX_SEARCH_LINES);
}

// A count of lines and nothing else but blanks.
bool setLines(const char* value) {
  int n = 0;
  const int used = readBoundedInt(value, &n);
  if (used == 0) return false;
  for (const char* p = value + used; *p; ++p)
    if (*p != ' ' && *p != '\t') return false;
  return setSearchLines(n);
}

// The options, in the order the dialog shows them; a new option is one more entry.
const XboardOption xboardOptions[] = {
    {"MultiPV", describeLines, setLines},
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
