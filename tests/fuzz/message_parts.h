// A message file split the way both translators read it: header lines end at a line
// feed (CR LF counts as one line end, a lone CR is a byte of the line), and the header
// block ends at the first line that holds nothing but its line end.
#pragma once

#include <string>
#include <vector>

struct MessageParts {
    std::string head;   // the header lines, with their line ends as in the file
    bool hasEmptyLine;  // false: the whole file is headers
    std::string body;   // every byte after the empty line
};

inline MessageParts SplitMessage(const std::string& file) {
    std::size_t line = 0;
    while (line < file.size()) {
        const std::size_t lf = file.find('\n', line);
        const bool empty = lf == line || (lf == line + 1 && file[line] == '\r');
        if (lf != std::string::npos && empty) {
            return {file.substr(0, line), true, file.substr(lf + 1)};
        }
        if (lf == std::string::npos) {
            break;
        }
        line = lf + 1;
    }
    return {file, false, std::string()};
}

// The header lines as written back: every line end becomes CR LF.
inline std::string WithCrLf(const std::string& head) {
    std::string out;
    for (std::size_t i = 0; i < head.size(); ++i) {
        if (head[i] == '\n' && (i == 0 || head[i - 1] != '\r')) {
            out += '\r';
        }
        out += head[i];
    }
    return out;
}

// The lines' contents without their line ends (CR LF or a lone LF), and last the text
// after the last line end (often empty): one more than the line ends.
inline std::vector<std::string> HeaderLines(const std::string& head) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t lf = head.find('\n'); lf != std::string::npos; lf = head.find('\n', start)) {
        const std::size_t end = (lf > start && head[lf - 1] == '\r') ? lf - 1 : lf;
        lines.push_back(head.substr(start, end - start));
        start = lf + 1;
    }
    lines.push_back(head.substr(start));
    return lines;
}

// Length of the run of continuation prefixes ("<BR>&nbsp;", "&nbsp;", space, TAB; ASCII
// case ignored) that starts `line`.
inline std::size_t PrefixRun(const std::string& line) {
    static const char* const kPrefixes[] = {"<br>&nbsp;", "&nbsp;", " ", "\t"};
    std::size_t at = 0;
    for (bool matched = true; matched;) {
        matched = false;
        for (const char* prefix : kPrefixes) {
            const std::size_t n = std::char_traits<char>::length(prefix);
            bool same = at + n <= line.size();
            for (std::size_t i = 0; same && i < n; ++i) {
                const char c = line[at + i];
                same = (c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c) == prefix[i];
            }
            if (same) {
                at += n;
                matched = true;
                break;
            }
        }
    }
    return at;
}

// The header lines as written with CombineMultiLines on, when nothing is decoded: a line
// that starts with a prefix run, other than the first, is joined to the line before by
// one space in place of its line end, without the prefixes; a last line without a line
// end that holds nothing but prefixes stays as it is.
inline std::string JoinedWithCrLf(const std::string& head) {
    const std::vector<std::string> lines = HeaderLines(head);
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const bool last = i + 1 == lines.size();  // the text after the last line end
        if (last && lines[i].empty()) {
            break;
        }
        std::size_t run = i > 0 ? PrefixRun(lines[i]) : 0;
        if (last && run == lines[i].size()) {
            run = 0;  // nothing but prefixes at the end of the file: kept, not joined
        }
        if (run > 0) {
            out.resize(out.size() - 2);  // the line end before
            out += ' ';
        }
        out += lines[i].substr(run);
        if (!last) {
            out += "\r\n";
        }
    }
    return out;
}
