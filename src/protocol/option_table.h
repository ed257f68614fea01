// The engine's options, declared once for both protocols: `uci` lists them as `option name`
// lines and setoption sets them; xboard announces them as `feature option="..."` after
// protover and sets them with `option NAME=VALUE`. Each protocol reads the value's text its own
// way (UCI: true/false, a spin clamped into range; xboard: 1/0, a spin out of range refused)
// and hands the setter the value for the option's type.
#pragma once
#include <cstddef>
#include <span>

constexpr int DEFAULT_MOVE_OVERHEAD_MS = 10;  // kept back from every clock: what replies here measured
constexpr int MAX_MOVE_OVERHEAD_MS = 5000;
constexpr int MAX_OPTION_CHOICES = 4;  // a combo's choices

// UCI_AnalyseMode: a go searches without the book, at full strength. The UCI command loop's own.
extern int uciAnalyseMode;

// UCI writes string, file and path options all as "string"; xboard tells them apart.
enum OptionType { OPTION_SPIN, OPTION_CHECK, OPTION_COMBO, OPTION_BUTTON, OPTION_STRING, OPTION_FILE, OPTION_PATH };

// A value as the protocol read it: a spin's number, a check's 1 or 0, or a text (combo,
// string, file, path: as sent, blanks at its ends possibly kept).
struct OptionValue {
  int number = 0;
  const char* text = "";
};

struct EngineOption {
  const char* uciName = nullptr;     // null: not a UCI option
  const char* uciAlias = nullptr;    // a former UCI name setoption still takes
  const char* xboardName = nullptr;  // null: not an xboard option
  int xboardPlace = 0;               // its place among xboard's announcements, from 1
  // The quillon.cfg key that sets the same setting (in the file's own form, read by the
  // configuration); null when the file has none.
  const char* configKey = nullptr;
  OptionType type = OPTION_BUTTON;
  int min = 0, max = 0;                          // a spin's range
  const char* choices[MAX_OPTION_CHOICES] = {};  // a combo's choices, in the order shown
  // Never changed under a running search: xboard stops one first (UCI stops one for any option).
  bool stopsSearch = false;
  // The current value, shown as the default: a spin's or a check's (1 or 0), or a combo's or
  // a text's.
  int (*number)() = nullptr;
  const char* (*text)() = nullptr;
  // Takes a value read for the type; false when it refuses it, with *reason set when it knows
  // more than "a bad value".
  bool (*set)(OptionValue value, const char** reason) = nullptr;
  // UCI: the info string that tells a refusal with a reason, followed by the reason and the
  // value; null: the option's name and the reason.
  const char* uciRefusal = nullptr;
};

// Every option, in UCI's order.
std::span<const EngineOption> engineOptions();
// The UCI option called `name` (or by its former name), in any case; null when none is.
const EngineOption* findUciOption(const char* name);
// The xboard option whose name is the n characters at `name`, in any case; null when none is.
const EngineOption* findXboardOption(const char* name, size_t n);
