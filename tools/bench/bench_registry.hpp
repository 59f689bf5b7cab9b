#pragma once
// The benchmarks are one program, so that they compile in unity batches as the libraries do,
// sharing the headers and templates each of them compiled alone before. Each is still run by its
// own name, a link to that program in the build folder (./bench_thread_table), or by name as
// `./velmo_bench bench_thread_table`.

namespace velmo {

// A benchmark's own main, given the arguments after its name.
using BenchMain = int (*)(int argc, char** argv);

// Registers a benchmark under its name; each benchmark file makes one at start-up.
struct BenchRegistration {
    BenchRegistration(const char* name, BenchMain main);
};

}  // namespace velmo
