#pragma once

// How the window process's heap hands memory back. The window makes and frees many
// large pixel buffers (drawings rasterised on worker threads, pages converted for
// upload, audio converted for the device); with glibc's defaults each freed one raises
// the size below which blocks come from the heap, so later buffers fill heaps and the
// worker threads' arenas with freed pages that stay resident (10-17 MB, varying by
// run). Here blocks from 128 KiB up always get their own mapping, unmapped when freed,
// and worker threads share one extra arena. No effect off glibc.

namespace app {

void keepHeapCompact();

}  // namespace app
