// The platform probe of the input and output: whether a line waits on standard input
// without blocking (poll with a zero timeout), and terminal tests.
#pragma once

// Non-zero when a line can be read without waiting: a whole line in the reader's pending
// text, or data (or the end of input) on standard input. Outside xboard and chess-server
// modes input from a file or pipe never counts, nor anything in batch mode; in analysis
// mode the current stream's input always counts, a command file's or a pipe's included.
// During an annotation nothing counts: its searches are never stopped by input.
int IsInputWaiting();

// 1 when descriptor `fd` has data to read or has reached its end, without waiting.
int IsDescriptorReadable(int fd);

bool IsStandardInputTerminal();
bool IsStandardOutputTerminal();
