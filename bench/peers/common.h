/* The peer benchmarks' harness, shared by C and C++ programs: the corpus read into
 * memory and cut into lines, and one timed row per variant in the format that
 * bench/report.py reads.
 *
 *   corpus_t c = load_corpus(path);
 *   BENCH("name", c, for (size_t i = 0; i < c.n; i++) out += decode(c.line[i], c.len[i]));
 *
 * The body runs five times with `out` set to 0 before each run; the row gives the best
 * wall-clock time (CLOCK_MONOTONIC) and the last run's `out` (the output length). MB/s is
 * the corpus bytes, line feeds included, / 10^6 / best; lines/s is lines / best. */
#ifndef LSP_BENCH_PEERS_COMMON_H
#define LSP_BENCH_PEERS_COMMON_H

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

typedef struct {
    char* data;  /* the whole corpus, each line feed replaced by a NUL */
    size_t size; /* corpus bytes, line feeds included */
    size_t n;    /* lines */
    char** line; /* each line's first byte */
    size_t* len; /* each line's length without its line feed */
} corpus_t;

static corpus_t load_corpus(const char* path) {
    corpus_t c;
    memset(&c, 0, sizeof c);
    FILE* f = fopen(path, "rb");
    if (f == NULL || fseek(f, 0, SEEK_END) != 0) {
        fprintf(stderr, "cannot read the corpus %s\n", path);
        exit(2);
    }
    long size = ftell(f);
    rewind(f);
    c.size = size > 0 ? (size_t)size : 0;
    c.data = (char*)malloc(c.size + 1);
    if (c.data == NULL || fread(c.data, 1, c.size, f) != c.size) {
        fprintf(stderr, "cannot read the corpus %s\n", path);
        exit(2);
    }
    fclose(f);
    c.data[c.size] = '\0';
    size_t lines = 0;
    for (size_t i = 0; i < c.size; i++) {
        lines += c.data[i] == '\n';
    }
    if (c.size > 0 && c.data[c.size - 1] != '\n') {
        lines++; /* a last line without its line feed */
    }
    c.line = (char**)malloc((lines + 1) * sizeof *c.line);
    c.len = (size_t*)malloc((lines + 1) * sizeof *c.len);
    if (c.line == NULL || c.len == NULL) {
        fprintf(stderr, "out of memory\n");
        exit(2);
    }
    size_t start = 0;
    for (size_t i = 0; i <= c.size && c.n < lines; i++) {
        if (i == c.size || c.data[i] == '\n') {
            c.data[i] = '\0';
            c.line[c.n] = c.data + start;
            c.len[c.n] = i - start;
            c.n++;
            start = i + 1;
        }
    }
    return c;
}

static double bench_now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

static void bench_row(const char* name, const corpus_t* c, size_t out, double best) {
    printf("%-34s lines=%zu in_bytes=%zu out=%zu best=%.4fs %13.0f lines/s %10.2f MB/s\n", name,
           c->n, c->size, out, best, (double)c->n / best, (double)c->size / 1e6 / best);
    fflush(stdout);
}

#define BENCH_RUNS 5

#define BENCH(name, c, ...)                                               \
    do {                                                                  \
        double bench_best_ = 1e30;                                        \
        size_t out = 0;                                                   \
        for (int bench_run_ = 0; bench_run_ < BENCH_RUNS; bench_run_++) { \
            out = 0;                                                      \
            double bench_start_ = bench_now();                            \
            __VA_ARGS__;                                                  \
            double bench_took_ = bench_now() - bench_start_;              \
            if (bench_took_ < bench_best_) {                              \
                bench_best_ = bench_took_;                                \
            }                                                             \
        }                                                                 \
        bench_row((name), &(c), out, bench_best_);                        \
    } while (0)

#endif
