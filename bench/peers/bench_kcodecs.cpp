// KCodecs' header decoder on the corpus: KCodecs::decodeRFC2047String on every whole line,
// through its QByteArray overload (the line wrapped without a copy) and its QString one
// (the line read as Latin-1); out = UTF-16 units. With --cp1251 the QByteArray variant's
// results are converted to Windows-1251 with QTextCodec as well (out = Windows-1251 bytes).
// --out FILE writes the decoded lines in UTF-8 (or Windows-1251 with --cp1251).
//   bench_kcodecs CORPUS [--cp1251] [--out FILE]
#include <KCodecs/KCodecs>
#include <QByteArray>
#include <QString>
#include <QTextCodec>
#include <cstdio>
#include <cstring>

#include "common.h"

namespace {

QString DecodeBytes(const corpus_t& c, size_t i) {
    QByteArray usedCharset;
    return KCodecs::decodeRFC2047String(
        QByteArray::fromRawData(c.line[i], static_cast<int>(c.len[i])), &usedCharset);
}

}  // namespace

int main(int argc, char** argv) {
    const char* path = "corpus.txt";
    const char* savePath = nullptr;
    bool cp1251 = false;
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--cp1251") == 0) {
            cp1251 = true;
        } else if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
            savePath = argv[++i];
        } else {
            path = argv[i];
        }
    }
    corpus_t c = load_corpus(path);
    QTextCodec* codec = QTextCodec::codecForName("windows-1251");
    if (codec == nullptr) {
        std::fprintf(stderr, "Qt has no windows-1251 codec\n");
        return 2;
    }

    if (cp1251) {
        BENCH(
            "kcodecs decodeRFC2047String+cp1251", c, for (size_t i = 0; i < c.n; i++) {
                out += static_cast<size_t>(codec->fromUnicode(DecodeBytes(c, i)).size());
            });
    } else {
        BENCH(
            "kcodecs decodeRFC2047String(QBA)", c, for (size_t i = 0; i < c.n; i++) {
                out += static_cast<size_t>(DecodeBytes(c, i).size());
            });
        BENCH(
            "kcodecs decodeRFC2047String(QStr)", c, for (size_t i = 0; i < c.n; i++) {
                const QString line = QString::fromLatin1(c.line[i], static_cast<int>(c.len[i]));
                out += static_cast<size_t>(KCodecs::decodeRFC2047String(line).size());
            });
    }

    if (savePath != nullptr) {
        std::FILE* save = std::fopen(savePath, "wb");
        if (save == nullptr) {
            return 2;
        }
        for (size_t i = 0; i < c.n; i++) {
            const QString text = DecodeBytes(c, i);
            const QByteArray bytes = cp1251 ? codec->fromUnicode(text) : text.toUtf8();
            std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), save);
            std::fputc('\n', save);
        }
        std::fclose(save);
    }
    return 0;
}
