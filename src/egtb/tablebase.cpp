#include "egtb/tablebase.h"

#include "egtb/probe.h"

// Until the configuration is read, the working directory and the smallest cache.
void initTablebasesFromConfiguration() {
  initTablebases("", 0);
  tablebasesReady = 1;
}
