#pragma once

namespace cocos2d {

// Start-up faults in much of its memory page by page: the GL driver's
// compiler and code generator, the Lua state with every binding, the view's
// colour and depth buffers. On this host a page fault costs far more than the
// work done in the page, and they are most of the time to the first frame.
// Called first thing in the process, before any other thread: one heap for
// every thread, its first part backed by large pages where the kernel offers
// them on request, and blocks up to the size of a large framebuffer taken
// from it. Without glibc or under a sanitizer's allocator it does nothing.
void hostPrepareHeap();
// While this thread would only wait (for the GL driver to load): has the
// next part of that heap made resident, so the work after the wait does not
// fault it in. Nothing unless hostPrepareHeap ran.
void hostPrefaultHeap();

}  // namespace cocos2d
