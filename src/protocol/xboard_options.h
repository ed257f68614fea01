// The engine options an xboard front end shows in its dialog: announced as
// `feature option="..."` after protover, set with `option NAME=VALUE`. The options themselves
// are declared in protocol/option_table.
#pragma once

// Prints one `feature option="..."` line for each option xboard has, in its place.
void announceXboardOptions();
// OPTION NAME=VALUE (the text after the command word, as received): sets the option or
// prints an error line for an unknown name or a bad value.
void doXboardOption(const char* args);
