#pragma once

// Blocks the calling thread; on the main thread no event is handled meanwhile.
void Sleep(unsigned Milliseconds);
