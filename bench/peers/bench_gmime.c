/* GMime's header decoder on the corpus: g_mime_utils_header_decode_text on every whole
 * line with the default parser options, to UTF-8 (out = UTF-8 bytes). With --cp1251 each
 * result is converted to Windows-1251 as well, through one iconv descriptor opened
 * once (out = Windows-1251 bytes). --out FILE writes the decoded lines.
 *   bench_gmime CORPUS [--cp1251] [--out FILE] */
#include <gmime/gmime.h>

#include "common.h"

static size_t decode_all(const corpus_t* c, GIConv to1251, FILE* save) {
    size_t out = 0;
    for (size_t i = 0; i < c->n; i++) {
        char* text = g_mime_utils_header_decode_text(NULL, c->line[i]);
        if (text == NULL) {
            continue;
        }
        if (to1251 != (GIConv)-1) {
            gsize written = 0;
            char* converted = g_convert_with_iconv(text, -1, to1251, NULL, &written, NULL);
            if (converted != NULL) {
                out += written;
                if (save != NULL) {
                    fwrite(converted, 1, written, save);
                    fputc('\n', save);
                }
            }
            g_free(converted);
        } else {
            size_t n = strlen(text);
            out += n;
            if (save != NULL) {
                fwrite(text, 1, n, save);
                fputc('\n', save);
            }
        }
        g_free(text);
    }
    return out;
}

int main(int argc, char** argv) {
    const char* path = "corpus.txt";
    const char* save_path = NULL;
    int cp1251 = 0;
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--cp1251") == 0) {
            cp1251 = 1;
        } else if (strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
            save_path = argv[++i];
        } else {
            path = argv[i];
        }
    }
    corpus_t c = load_corpus(path);
    g_mime_init();
    /* Opened in both modes: while a descriptor is open, glibc keeps its Windows-1251
     * converter loaded, and GMime's own descriptors for the corpus's windows-1251 words
     * find it there (without it the plain decoding measured about 40% slower). The
     * recorded peer figures were taken this way. */
    GIConv opened = g_iconv_open("windows-1251", "UTF-8");
    if (opened == (GIConv)-1) {
        fprintf(stderr, "no iconv conversion from UTF-8 to windows-1251\n");
        return 2;
    }
    GIConv to1251 = cp1251 ? opened : (GIConv)-1;
    BENCH(cp1251 ? "gmime header_decode_text+cp1251" : "gmime header_decode_text", c,
          out = decode_all(&c, to1251, NULL));
    if (save_path != NULL) {
        FILE* save = fopen(save_path, "wb");
        if (save == NULL) {
            return 2;
        }
        decode_all(&c, to1251, save);
        fclose(save);
    }
    g_iconv_close(opened);
    g_mime_shutdown();
    return 0;
}
