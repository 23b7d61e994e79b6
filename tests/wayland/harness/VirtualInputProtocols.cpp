// The protocols' interface tables, which wayland-scanner writes as C, built by the C++ compiler
// with the rest of the harness (and its sanitizers): the headers' declarations come first so
// that the tables keep C linkage.
#include "fake-input-client-protocol.h"
#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

extern "C" {
#include "fake-input-protocol.c"
#include "virtual-keyboard-unstable-v1-protocol.c"
#include "wlr-virtual-pointer-unstable-v1-protocol.c"
}
