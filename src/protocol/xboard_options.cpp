#include "protocol/xboard_options.h"

#include <strings.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/engine_state.h"
#include "book/book.h"
#include "egtb/probe.h"
#include "game/game.h"
#include "game/log.h"
#include "game/thinking.h"
#include "protocol/configuration.h"
#include "protocol/input_line.h"
#include "search/root_moves.h"
#include "search/search_style.h"
#include "search/strength.h"

namespace {

constexpr size_t OPTION_TEXT_SIZE = BOOK_PATH_SIZE + 64;  // one option's feature text, a path in it
constexpr size_t OPTION_NAME_SIZE = 64;                   // longest option name read back

void describeSearch(char* text, size_t size) {
  const bool classic = searchStyle.load() == SEARCH_CLASSIC;
  snprintf(text, size, "Search -combo %sclassic /// %sselective", classic ? "*" : "", classic ? "" : "*");
}

void describeEvaluation(char* text, size_t size) {
  const bool network = evaluationChoice.load() == EVALUATION_NETWORK;
  snprintf(text, size, "Evaluation -combo %snetwork /// %shandwritten", network ? "*" : "", network ? "" : "*");
}

// Why the last value was refused, when the setter knows more than "bad option value".
const char* refusal = nullptr;

void describeEvalFile(char* text, size_t size) { snprintf(text, size, "Eval File -file %s", networkFile); }
// The network is read between searches: a running one is stopped first, as for the tables.
bool setEvalFile(const char* value) {
  stopSearch();
  return takeNetworkFile(value, &refusal);
}

// A whole integer in [lo, hi], blanks around it allowed; false for anything else.
bool readOptionNumber(const char* value, long lo, long hi, long* out) {
  char* end = nullptr;
  errno = 0;
  const long n = strtol(value, &end, 10);
  if (end == value || errno != 0 || n < lo || n > hi) return false;
  while (*end == ' ' || *end == '\t' || *end == '\r') ++end;
  if (*end != '\0') return false;
  *out = n;
  return true;
}

// A check box: 1 on, 0 off.
bool readCheck(const char* value, bool* on) {
  long n = 0;
  if (!readOptionNumber(value, 0, 1, &n)) return false;
  *on = n == 1;
  return true;
}

// A check box's value handed to `apply`; false for a bad one.
bool takeCheck(const char* value, void (*apply)(bool on)) {
  bool on = false;
  if (!readCheck(value, &on)) return false;
  apply(on);
  return true;
}

void describeBookFile(char* text, size_t size) { snprintf(text, size, "Book File -file %s", playBookPath()); }
bool setBookFile(const char* value) { return takeBookPath(value); }

void describeBook(char* text, size_t size) { snprintf(text, size, "Book -check %d", bookDisabled.load() ? 0 : 1); }
bool setBook(const char* value) {
  return takeCheck(value, [](bool on) { bookDisabled.store(on ? 0 : 1); });
}

// The draw value in centipawns, as the UCI option.
void describeDrawValue(char* text, size_t size) {
  snprintf(text, size, "Draw Value -spin %d %d %d", engineState.drawScore.load() / 4, -MAX_DRAW_VALUE_CP,
           MAX_DRAW_VALUE_CP);
}
bool setDrawValue(const char* value) {
  long cp = 0;
  if (!readOptionNumber(value, -MAX_DRAW_VALUE_CP, MAX_DRAW_VALUE_CP, &cp)) return false;
  engineState.drawScore.store(int(cp) * 4);
  return true;
}

void describeTablebaseCache(char* text, size_t size) {
  snprintf(text, size, "Tablebase Cache -spin %d %d %d", int(tablebaseCacheSize(tablebaseCacheBytes) >> 20),
           MIN_TB_CACHE_MEGABYTES, MAX_TB_CACHE_MEGABYTES);
}
// The tables are opened again with the new cache: not under a running search.
bool setTablebaseCache(const char* value) {
  long megabytes = 0;
  if (!readOptionNumber(value, MIN_TB_CACHE_MEGABYTES, MAX_TB_CACHE_MEGABYTES, &megabytes)) return false;
  stopSearch();
  tablebaseCacheBytes = int32_t(megabytes) * 1048576;
  initConfiguredTablebases();
  return true;
}

void describeResign(char* text, size_t size) {
  snprintf(text, size, "Resign -check %d", engineState.resignAllowed.load() ? 1 : 0);
}
bool setResign(const char* value) {
  return takeCheck(value, [](bool on) { engineState.resignAllowed.store(on ? 1 : 0); });
}

void describeLog(char* text, size_t size) { snprintf(text, size, "Log -check %d", logEnabled() ? 1 : 0); }
bool setLog(const char* value) { return takeCheck(value, setLogEnabled); }

void describeLines(char* text, size_t size) {
  snprintf(text, size, "MultiPV -spin %d %d %d", searchLines.load(), MIN_SEARCH_LINES, MAX_SEARCH_LINES);
}
bool setLines(const char* value) {
  long n = 0;
  if (!readOptionNumber(value, MIN_SEARCH_LINES, MAX_SEARCH_LINES, &n)) return false;
  return setSearchLines(int(n));
}

// The strength level: the check box turns it on, the spin sets its Elo.
void describeLimitStrength(char* text, size_t size) {
  snprintf(text, size, "Limit Strength -check %d", strengthSetting.limited.load() ? 1 : 0);
}
bool setLimitStrength(const char* value) { return takeCheck(value, setStrengthLimited); }

void describeElo(char* text, size_t size) {
  snprintf(text, size, "Elo -spin %d %d %d", strengthSetting.elo.load(), MIN_LEVEL_ELO, MAX_LEVEL_ELO);
}
bool setElo(const char* value) {
  long elo = 0;
  if (!readOptionNumber(value, MIN_LEVEL_ELO, MAX_LEVEL_ELO, &elo)) return false;
  return setStrengthElo(int(elo));
}

// The options, in the order the dialog shows them; a new option is one more entry.
const XboardOption xboardOptions[] = {
    {"Book File", describeBookFile, setBookFile},
    {"Book", describeBook, setBook},
    {"Draw Value", describeDrawValue, setDrawValue},
    {"Tablebase Cache", describeTablebaseCache, setTablebaseCache},
    {"Resign", describeResign, setResign},
    {"Log", describeLog, setLog},
    {"MultiPV", describeLines, setLines},
    {"Limit Strength", describeLimitStrength, setLimitStrength},
    {"Elo", describeElo, setElo},
    {"Evaluation", describeEvaluation, setEvaluation},
    {"Eval File", describeEvalFile, setEvalFile},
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
    refusal = nullptr;
    char shown[INPUT_LINE_SIZE];
    if (!equals || !o.set(equals + 1)) {
      if (refusal)
        printf("Error (bad option value: %s): option %s\n", refusal, printableText(args, shown, sizeof shown));
      else printf("Error (bad option value): option %s\n", printableText(args, shown, sizeof shown));
    }
    fflush(stdout);
    return;
  }
  char shown[INPUT_LINE_SIZE];
  printf("Error (unknown option): option %s\n", printableText(args, shown, sizeof shown));
  fflush(stdout);
}
