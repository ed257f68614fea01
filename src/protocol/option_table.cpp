// The engine's options, one entry each.
//
// Adding an option is one entry in `options` below: its UCI name and/or its xboard name (an
// option of one protocol leaves the other's null; an xboard one takes the next free
// xboardPlace), its type, for a spin its range, for a combo its choices, the function that
// reads its current value (shown as the default, so a live setting shows as it stands), and
// the setter, which checks what the type does not and says why it refuses. Name the
// quillon.cfg key that sets the same thing, if there is one, and add the option to the manual
// page's lists (doc/quillon.6): a test holds the page and the table to each other.
#include "protocol/option_table.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "board/castling.h"
#include "board/shared_flags.h"
#include "book/book.h"
#include "egtb/probe.h"
#include "game/game.h"
#include "game/log.h"
#include "game/time_control.h"
#include "protocol/configuration.h"
#include "search/helper_threads.h"
#include "search/root_moves.h"
#include "search/search_style.h"
#include "search/strength.h"
#include "search/ttable.h"

int uciAnalyseMode = 0;

namespace {

constexpr int MEGABYTE = 1048576;

bool setHash(OptionValue v, const char** reason) {
  if (resizeTablesForMegabytes(v.number) >= 0) return true;
  static char why[96];
  snprintf(why, sizeof why, "%d MB cannot be allocated, the table stays at %d MB", v.number,
           transpositionTable.bits > 0 ? tableMegabytes(transpositionTable.bits) : 0);
  *reason = why;
  return false;
}

// "<empty>" is how UCI shows, and a front end sends, a text left empty.
const char* emptyText(const char* text) { return strcasecmp(text, "<empty>") == 0 ? "" : text; }

// No directory: the working directory.
bool setTablebasePath(OptionValue v, const char**) {
  takeTablebaseDirectory(emptyText(v.text));
  initConfiguredTablebases();
  return true;
}

bool setTablebaseCache(OptionValue v, const char**) {
  tablebaseCacheBytes = int32_t(v.number) * MEGABYTE;
  initConfiguredTablebases();
  return true;
}

const EngineOption options[] = {
    {.uciName = "Hash",
     .configKey = "HASHTABLE",  // as log2 of the table's entries
     .type = OPTION_SPIN,
     .min = MIN_HASH_MEGABYTES,
     .max = MAX_HASH_MEGABYTES,
     .number =
         [] { return tableMegabytes(transpositionTable.bits > 0 ? transpositionTable.bits : DEFAULT_TABLE_LOG2); },
     .set = setHash},
    {.uciName = "Clear Hash",
     .type = OPTION_BUTTON,
     .set =
         [](OptionValue, const char**) {
           clearTranspositionTable();
           return true;
         }},
    {.uciName = "Threads",
     .configKey = "THREADS",
     .type = OPTION_SPIN,
     .min = 1,
     .max = MAX_SEARCH_THREADS,
     .number = searchThreads,
     .set =
         [](OptionValue v, const char**) {
           setSearchThreads(v.number);
           return true;
         }},
    // Milliseconds kept back from every clock and move time for the pipes and the front end.
    {.uciName = "Move Overhead",
     .type = OPTION_SPIN,
     .min = 0,
     .max = MAX_MOVE_OVERHEAD_MS,
     .number = [] { return timeControl.marginMs.load(); },
     .set =
         [](OptionValue v, const char**) {
           timeControl.marginMs.store(v.number);
           return true;
         }},
    // The front end decides when to ponder (go ponder): nothing to set.
    {.uciName = "Ponder",
     .type = OPTION_CHECK,
     .number = [] { return 0; },
     .set = [](OptionValue, const char**) { return true; }},
    {.uciName = "OwnBook",
     .xboardName = "Book",
     .xboardPlace = 2,
     .type = OPTION_CHECK,
     .number = [] { return bookDisabled.load() ? 0 : 1; },
     .set =
         [](OptionValue v, const char**) {
           bookDisabled.store(v.number ? 0 : 1);
           return true;
         }},
    // Empty: the default book. Refused only when too long.
    {.uciName = "BookFile",
     .xboardName = "Book File",
     .xboardPlace = 1,
     .configKey = "BOOK",
     .type = OPTION_FILE,
     .text = playBookPath,
     .set = [](OptionValue v, const char**) { return takeBookPath(emptyText(v.text)); }},
    {.uciName = "GaviotaTbPath",
     .configKey = "TABLEBASE",
     .type = OPTION_PATH,
     .stopsSearch = true,
     .text = [] { return static_cast<const char*>(tablebaseDirectory); },
     .set = setTablebasePath},
    // The cache the tables get: 1 MiB when the configuration sets none.
    {.uciName = "GaviotaTbCache",
     .xboardName = "Tablebase Cache",
     .xboardPlace = 4,
     .configKey = "TB_CACHE_SIZE",
     .type = OPTION_SPIN,
     .min = MIN_TB_CACHE_MEGABYTES,
     .max = MAX_TB_CACHE_MEGABYTES,
     .stopsSearch = true,
     .number = [] { return int(tablebaseCacheSize(tablebaseCacheBytes) / MEGABYTE); },
     .set = setTablebaseCache},
    // In centipawns. UCI's name leaves out the protocol's reserved word "value"; the former
    // name still sets it.
    {.uciName = "Draw Score",
     .uciAlias = "Draw Value",
     .xboardName = "Draw Value",
     .xboardPlace = 3,
     .configKey = "NULLEVAL",  // in pawns
     .type = OPTION_SPIN,
     .min = -MAX_DRAW_VALUE_CP,
     .max = MAX_DRAW_VALUE_CP,
     .number = [] { return engineState.drawScore.load() / 4; },
     .set =
         [](OptionValue v, const char**) {
           engineState.drawScore.store(v.number * 4);
           return true;
         }},
    // Taken by the next search, as the evaluation.
    {.uciName = "Search",
     .xboardName = "Search",
     .xboardPlace = 12,
     .configKey = "SEARCH",
     .type = OPTION_COMBO,
     .choices = {"classic", "selective"},
     .text = [] { return searchStyleName(searchStyle.load()); },
     .set = [](OptionValue v, const char**) { return setSearchStyle(v.text); }},
    {.uciName = "Evaluation",
     .xboardName = "Evaluation",
     .xboardPlace = 10,
     .configKey = "EVALUATION",
     .type = OPTION_COMBO,
     .choices = {"network", "handwritten"},
     .text = [] { return evaluationName(evaluationChoice.load()); },
     .set = [](OptionValue v, const char**) { return setEvaluation(v.text); }},
    // Empty or "<empty>": the built-in network. A refused file leaves the network in use.
    {.uciName = "EvalFile",
     .xboardName = "Eval File",
     .xboardPlace = 11,
     .configKey = "EVALFILE",
     .type = OPTION_FILE,
     .stopsSearch = true,
     .text = [] { return static_cast<const char*>(networkFile); },
     .set = [](OptionValue v, const char** reason) { return takeNetworkFile(v.text, reason); },
     .uciRefusal = "network file refused, the network in use stays"},
    {.uciName = "Log",
     .xboardName = "Log",
     .xboardPlace = 6,
     .type = OPTION_CHECK,
     .number = [] { return logEnabled() ? 1 : 0; },
     .set =
         [](OptionValue v, const char**) {
           setLogEnabled(v.number != 0);
           return true;
         }},
    {.uciName = "MultiPV",
     .xboardName = "MultiPV",
     .xboardPlace = 7,
     .type = OPTION_SPIN,
     .min = MIN_SEARCH_LINES,
     .max = MAX_SEARCH_LINES,
     .number = [] { return searchLines.load(); },
     .set = [](OptionValue v, const char**) { return setSearchLines(v.number); }},
    // The strength level: the check turns it on, the spin sets its Elo.
    {.uciName = "UCI_LimitStrength",
     .xboardName = "Limit Strength",
     .xboardPlace = 8,
     .type = OPTION_CHECK,
     .number = [] { return strengthSetting.limited.load() ? 1 : 0; },
     .set =
         [](OptionValue v, const char**) {
           setStrengthLimited(v.number != 0);
           return true;
         }},
    {.uciName = "UCI_Elo",
     .xboardName = "Elo",
     .xboardPlace = 9,
     .configKey = "ELO",  // which also turns the level on, or off with 0
     .type = OPTION_SPIN,
     .min = MIN_LEVEL_ELO,
     .max = MAX_LEVEL_ELO,
     .number = [] { return strengthSetting.elo.load(); },
     .set = [](OptionValue v, const char**) { return setStrengthElo(v.number); }},
    // No book, full strength.
    {.uciName = "UCI_AnalyseMode",
     .type = OPTION_CHECK,
     .number = [] { return uciAnalyseMode; },
     .set =
         [](OptionValue v, const char**) {
           uciAnalyseMode = v.number != 0 ? 1 : 0;
           return true;
         }},
    // Chess960: FEN castling letters read as X-FEN or Shredder-FEN, castling read and written
    // as the king taking its own rook. Taken by the next position command.
    {.uciName = "UCI_Chess960",
     .type = OPTION_CHECK,
     .number = [] { return castlingNotation.load() == CASTLING_KING_TAKES_ROOK ? 1 : 0; },
     .set =
         [](OptionValue v, const char**) {
           castlingNotation.store(v.number != 0 ? CASTLING_KING_TAKES_ROOK : CASTLING_STANDARD);
           return true;
         }},
    // Whether the resign rule may end a lost game.
    {.xboardName = "Resign",
     .xboardPlace = 5,
     .type = OPTION_CHECK,
     .number = [] { return engineState.resignAllowed.load() ? 1 : 0; },
     .set =
         [](OptionValue v, const char**) {
           engineState.resignAllowed.store(v.number != 0 ? 1 : 0);
           return true;
         }},
};

}  // namespace

std::span<const EngineOption> engineOptions() { return options; }

const EngineOption* findUciOption(const char* name) {
  for (const EngineOption& o : options)
    if ((o.uciName && strcasecmp(name, o.uciName) == 0) || (o.uciAlias && strcasecmp(name, o.uciAlias) == 0)) return &o;
  return nullptr;
}

const EngineOption* findXboardOption(const char* name, size_t n) {
  for (const EngineOption& o : options)
    if (o.xboardName && strlen(o.xboardName) == n && strncasecmp(o.xboardName, name, n) == 0) return &o;
  return nullptr;
}
