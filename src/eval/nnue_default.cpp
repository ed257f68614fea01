// The default network, built into the executable: the build passes the path of the network
// file (CMake's QUILLON_NETWORK) as QUILLON_NETWORK_FILE, and the assembler includes its bytes.
#include "eval/nnue.h"

#ifndef QUILLON_NETWORK_FILE
#error "QUILLON_NETWORK_FILE names the network file to build in"
#endif

asm(".section .rodata\n"
    ".balign 32\n"
    "quillonDefaultNetwork:\n"
    ".incbin \"" QUILLON_NETWORK_FILE
    "\"\n"
    "quillonDefaultNetworkEnd:\n"
    ".previous\n");

extern "C" const unsigned char quillonDefaultNetwork[];
extern "C" const unsigned char quillonDefaultNetworkEnd[];

namespace nnue {

const unsigned char* defaultNetworkBytes() { return quillonDefaultNetwork; }
size_t defaultNetworkSize() { return size_t(quillonDefaultNetworkEnd - quillonDefaultNetwork); }

}  // namespace nnue
