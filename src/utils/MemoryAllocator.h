#pragma once

namespace kelvaro {

// Sets up the C library's allocator for an interface thread that must never stall. glibc keeps
// small freed blocks aside ("fast bins") and merges them all at the next large allocation: after
// a long list is replaced (20 000 records freed), that merge took 10 to 25 ms inside whatever
// event allocated next, usually a paint. Without fast bins each free merges its own block at
// once, a cost spread over the frees (and on a worker when a worker frees). Call first in main().
void tuneMemoryAllocator();

} // namespace kelvaro
