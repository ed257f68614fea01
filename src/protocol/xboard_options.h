// The engine options an xboard front end shows in its dialog: announced as
// `feature option="..."` after protover, set with `option NAME=VALUE`.
#pragma once
#include <cstddef>

// One option: its name as the front end sends it back, how it is announced, and how a value
// is taken. `describe` writes the text inside option="..." (the current value marked as the
// default); `set` takes the value as sent and returns false for a bad one.
struct XboardOption {
  const char* name;
  void (*describe)(char* text, size_t size);
  bool (*set)(const char* value);
};

// Prints one `feature option="..."` line for each option.
void announceXboardOptions();
// OPTION NAME=VALUE (the text after the command word, as received): sets the option or
// prints an error line for an unknown name or a bad value.
void doXboardOption(const char* args);
