#pragma once

// How the window process's heap hands memory back. The window makes and frees many
// large pixel buffers (drawings rasterised on worker threads, pages converted for
// upload, audio converted for the device); with glibc's defaults each freed one raises
// the size below which blocks come from the heap, so later buffers fill heaps and the
// worker threads' arenas with freed pages that stay resident (10-17 MB, varying by
// run). Here blocks from 1 MiB up (atlas pages, full-view layers, converted music)
// always get their own mapping, unmapped when freed, and worker threads share one extra
// arena, which the art trims after each batch of drawings. Smaller blocks stay in the
// heaps: mapping each drawing's buffers afresh costs start-up a few thousand page
// faults. No effect off glibc.

namespace app {

void keepHeapCompact();

}  // namespace app
