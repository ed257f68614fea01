#include "protocol/xboard_options.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "book/book.h"
#include "game/thinking.h"
#include "protocol/configuration.h"
#include "protocol/input_line.h"
#include "protocol/option_table.h"

namespace {

constexpr int LONGEST_PATH = std::max({BOOK_PATH_SIZE, NETWORK_PATH_SIZE, TABLEBASE_DIRECTORY_SIZE});
constexpr size_t OPTION_TEXT_SIZE = LONGEST_PATH + 64;  // one option's feature text, a path in it

// The text inside option="...": the name, the control, and the current value as its default
// (a combo marks the current choice with *).
void describe(const EngineOption& o, char* text, size_t size) {
  switch (o.type) {
    case OPTION_SPIN: snprintf(text, size, "%s -spin %d %d %d", o.xboardName, o.number(), o.min, o.max); break;
    case OPTION_CHECK: snprintf(text, size, "%s -check %d", o.xboardName, o.number() ? 1 : 0); break;
    case OPTION_BUTTON: snprintf(text, size, "%s -button", o.xboardName); break;
    case OPTION_STRING: snprintf(text, size, "%s -string %s", o.xboardName, o.text()); break;
    case OPTION_FILE: snprintf(text, size, "%s -file %s", o.xboardName, o.text()); break;
    case OPTION_PATH: snprintf(text, size, "%s -path %s", o.xboardName, o.text()); break;
    case OPTION_COMBO: {
      const char* current = o.text();
      size_t n = size_t(snprintf(text, size, "%s -combo", o.xboardName));
      for (int i = 0; i < MAX_OPTION_CHOICES && o.choices[i] && n < size; ++i)
        n += size_t(snprintf(text + n, size - n, "%s%s%s", i > 0 ? " /// " : " ",
                             strcmp(o.choices[i], current) == 0 ? "*" : "", o.choices[i]));
      break;
    }
  }
}

// A whole integer in [lo, hi], blanks around it allowed; false for anything else.
bool readOptionNumber(const char* value, long lo, long hi, long* out) {
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it on success, so an old error left here
  // would reject a good number.
  errno = 0;
  const long n = strtol(value, &end, 10);
  if (end == value || errno != 0 || n < lo || n > hi) return false;
  while (*end == ' ' || *end == '\t' || *end == '\r') ++end;
  // Text left after the number and its blanks rejects the value: "12 " passes, "12x" does not. On
  // failure *out keeps its old value.
  if (*end != '\0') return false;
  *out = n;
  return true;
}

// The value text (null: no "=VALUE" came) as the option's type reads it: a spin a whole
// number in its range, a check 1 or 0, a button nothing; false for a bad one.
bool readValue(const EngineOption& o, const char* text, OptionValue* value) {
  if (o.type == OPTION_BUTTON) return true;
  if (!text) return false;
  long n = 0;
  switch (o.type) {
    case OPTION_SPIN:
      if (!readOptionNumber(text, o.min, o.max, &n)) return false;
      value->number = int(n);
      return true;
    case OPTION_CHECK:
      if (!readOptionNumber(text, 0, 1, &n)) return false;
      value->number = int(n);
      return true;
    default: value->text = text; return true;
  }
}

}  // namespace

void announceXboardOptions() {
  for (int place = 1;; ++place) {
    const EngineOption* found = nullptr;
    for (const EngineOption& o : engineOptions())
      if (o.xboardName && o.xboardPlace == place) found = &o;
    if (!found) break;
    char text[OPTION_TEXT_SIZE];
    describe(*found, text, sizeof text);
    printf("feature option=\"%s\"\n", text);
  }
  fflush(stdout);
}

void doXboardOption(const char* args) {
  while (*args == ' ' || *args == '\t') ++args;
  const char* equals = strchr(args, '=');
  size_t n = equals ? size_t(equals - args) : strlen(args);
  while (n > 0 && (args[n - 1] == ' ' || args[n - 1] == '\t')) --n;
  char shown[INPUT_LINE_SIZE];
  const EngineOption* o = findXboardOption(args, n);
  if (!o) {
    printf("Error (unknown option): option %s\n", printableText(args, shown, sizeof shown));
    fflush(stdout);
    return;
  }
  OptionValue value;
  const char* refusal = nullptr;
  bool taken = readValue(*o, equals ? equals + 1 : nullptr, &value);
  if (taken) {
    if (o->stopsSearch) stopSearch();
    taken = o->set(value, &refusal);
  }
  if (!taken) {
    if (refusal) printf("Error (bad option value: %s): option %s\n", refusal, printableText(args, shown, sizeof shown));
    else printf("Error (bad option value): option %s\n", printableText(args, shown, sizeof shown));
  }
  fflush(stdout);
}
