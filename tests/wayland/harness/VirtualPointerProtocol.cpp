// The protocol's interface tables, which wayland-scanner writes as C, built by the C++ compiler
// with the rest of the harness (and its sanitizers): the header's declarations come first so that
// the tables keep C linkage.
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

extern "C" {
#include "wlr-virtual-pointer-unstable-v1-protocol.c"
}
