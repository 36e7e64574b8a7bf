// The merge program's memory, taken in large pages where the system offers them.
#pragma once

namespace stitch {

// Makes the heap the merge is about to fill come in 2 MB pages: the program lives
// for one merge, and of what it costs the largest part on a virtual machine whose
// page tables its host keeps is the first touch of each fresh 4 KB page (some
// hundreds a run, one fault each). Sets the allocator to take blocks of up to
// 32 MB from the heap and to keep what is freed, then reserves 16 MB of heap
// starting on a 2 MB boundary and advises large pages for it before anything is
// written there. Changes no result: where the system has no large pages, refuses
// the advice or cannot grow the heap, the program runs on ordinary pages as
// before. Call at the start of main, before the merge allocates.
void useLargePagesForHeap();

}  // namespace stitch
