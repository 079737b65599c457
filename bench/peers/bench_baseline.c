/* The floor under any decoder of the corpus: copying every line, and finding the
 * encoded words' opening "=?" with memchr.
 *   bench_baseline CORPUS */
#include "common.h"

int main(int argc, char** argv) {
    corpus_t c = load_corpus(argc > 1 ? argv[1] : "corpus.txt");
    size_t longest = 0;
    for (size_t i = 0; i < c.n; i++) {
        longest = c.len[i] > longest ? c.len[i] : longest;
    }
    char* big = (char*)malloc(c.size + 1);
    char* small = (char*)malloc(longest + 1);
    if (big == NULL || small == NULL) {
        return 2;
    }

    /* Each line with its terminator, one after another. */
    BENCH(
        "baseline memcpy->big buffer", c, for (size_t i = 0; i < c.n; i++) {
            memcpy(big + out, c.line[i], c.len[i] + 1);
            out += c.len[i] + 1;
        });
    /* Each line into the same small buffer. */
    BENCH(
        "baseline memcpy->line buffer", c, for (size_t i = 0; i < c.n; i++) {
            memcpy(small, c.line[i], c.len[i]);
            out += c.len[i];
        });
    /* out = the number of "=?" pairs. */
    BENCH(
        "baseline memchr scan for \"=?\"", c, for (size_t i = 0; i < c.n; i++) {
            const char* p = c.line[i];
            const char* end = p + c.len[i];
            while ((p = (const char*)memchr(p, '=', (size_t)(end - p))) != NULL) {
                if (p + 1 < end && p[1] == '?') {
                    out++;
                }
                p++;
            }
        });
    /* Keeps the copies from being optimised away. */
    if (big[0] == 1 && small[0] == 1) {
        puts("");
    }
    free(big);
    free(small);
    return 0;
}
