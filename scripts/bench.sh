#!/usr/bin/env bash
# Runs every benchmark in one go and prints one table: our figures, the peer decoders'
# (GMime, KCodecs, Python's email) and the copy baselines of the same run, and the ratio
# behind each performance target. Takes a few minutes; not part of the test command.
#   bash scripts/bench.sh [-n RUNS]     RUNS: timed runs of each file pass (default 5)
# Everything lands in build/bench/results/ (table.txt is the table). The peer programs are
# ours, in bench/peers/, built against Debian's GMime, KCodecs and Qt packages (installed
# here when missing). JOBS=N limits the builds' parallel work (default: every core); the
# timed runs are single-threaded and run one at a time.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
runs=5
while getopts n: opt; do
    case $opt in
        n) runs=$OPTARG ;;
        *) echo "usage: bash scripts/bench.sh [-n RUNS]" >&2; exit 2 ;;
    esac
done

bash scripts/setup.sh bench
echo "== building (bench, bench-win32)"
cmake --preset bench >/dev/null
cmake --build --preset bench -j"$jobs" >/dev/null
cmake --preset bench-win32 >/dev/null
cmake --build --preset bench-win32 -j"$jobs" >/dev/null

root=$PWD
build=$root/build/bench
peers=$build/bench  # the peer programs' build folder
data=$build/data
results=$build/results
mkdir -p "$data"
rm -rf "$results"
mkdir -p "$results"

corpus=$data/corpus.txt
corpus_md5=e72443d39b6a3cc67d7b6ade52e1514e
if [ ! -f "$corpus" ] || [ "$(md5sum <"$corpus" | cut -c1-32)" != $corpus_md5 ]; then
    echo "== generating the corpus"
    python3 tools/gen_corpus.py "$corpus"
fi
body_bytes=100000000
if [ "$(stat -c %s "$data/body.msg" 2>/dev/null || echo 0)" -lt $body_bytes ] ||
    [ "$(stat -c %s "$data/utf8.msg" 2>/dev/null || echo 0)" -lt $body_bytes ] ||
    [ ! -f "$data/attachment.msg" ] ||
    [ "$data/headers.msg" -ot "$corpus" ] || [ "$data/headers.msg" -ot tools/make_messages.py ]; then
    echo "== writing the message files"
    python3 tools/make_messages.py "$corpus" "$data" $body_bytes
fi

# The mailboxes: ordinary mail of today, and large messages.
for kind in ordinary large; do
    box=$data/mailbox-$kind
    if [ ! -f "$box/index.txt" ] || [ "$box/index.txt" -ot tools/make_mailbox.py ]; then
        echo "== writing the $kind mailbox"
        rm -rf "$box"
        python3 tools/make_mailbox.py "$box" "$kind"
    fi
done

{
    echo "$(date -u +%FT%TZ)  $(nproc) cores  $(lscpu | sed -n 's/^Model name: *//p')" \
        " $(free -g | awk '/^Mem:/ {print $2 " GiB"}')  load $(cut -d' ' -f1-3 /proc/loadavg)"
    echo "corpus $(stat -c %s "$corpus") bytes md5 $(md5sum <"$corpus" | cut -c1-32)," \
        " $(g++ --version | head -1), $(i686-w64-mingw32-g++-posix --version | head -1)," \
        " $(wine --version)"
} >"$results/machine.txt"

echo "== decoders on the corpus: baselines, Larkspindle and KCodecs in three rounds; GMime, Python"
# The table takes each row's best over the rounds: a busy moment touches one round.
for round in 1 2 3; do
    "$peers/bench_baseline" "$corpus" | tee -a "$results/baseline.txt"
    "$build/bench/peer_larkspindle" "$corpus" | tee -a "$results/larkspindle.txt"
    "$peers/bench_kcodecs" "$corpus" | tee -a "$results/kcodecs.txt"
done
"$peers/bench_kcodecs" "$corpus" --cp1251 | tee -a "$results/kcodecs.txt"
{ "$peers/bench_gmime" "$corpus"; "$peers/bench_gmime" "$corpus" --cp1251; } |
    tee "$results/gmime.txt"
python3 bench/peers/bench_python.py "$corpus" --only manual | tee "$results/python.txt"

echo "== engine benchmarks"
"$build/bench/engine_bench" "$corpus" "$data/headers.msg" "$data/body.msg" \
    "$data/raw-koi8r.msg" "$data/words-koi8r.msg" --workdir="$data" \
    --benchmark_out="$results/engine.json" --benchmark_out_format=json | tee "$results/engine.txt"

echo "== raw charset detector: the detection table (100,000 random inputs of each kind and length), its speed"
"$build/bench/raw_charset_bench" "$build/bench/raw_phrases.bin" "$corpus" --random=100000 --check |
    tee "$results/raw_charset.txt"

echo "== whole process: the translators against cat, in turns"
: >"$results/process.txt"
# A random body (left as it is), the header corpus, and 100 MB bodies of ASCII, KOI8-R and
# UTF-8 text (translated); the outgoing translator on the body message and on a message as
# the mail client sends it, whose 100 MB attachment is read for its multipart's delimiter.
for pass in "incoming body.msg" "incoming headers.msg" "incoming ascii.msg" \
    "incoming koi8r.msg" "incoming utf8.msg" "outgoing body.msg" "outgoing attachment.msg"; do
    translator=${pass% *}
    f=${pass#* }
    "$build/bench/proc_time" -n "$runs" -b "$(stat -c %s "$data/$f")" -r "$data/$f.out" \
        "larkspindle $translator $f" \
        "exec '$build/bench/bench_translate' -t $translator -n 1 '$data/$f' >/dev/null" \
        "cat $f > out" "exec cat '$data/$f' > '$data/$f.out'" | tee -a "$results/process.txt"
done

echo "== ems_translate_file in process: native, then Larkspindle.dll under Wine, three rounds"
winpath() { echo "Z:${1//\//\\}"; }
# The translated files against the md5 recorded before any speed work, for each build.
check_outputs() {  # build label
    for f in headers.msg body.msg; do
        local key
        key=$([ $f = headers.msg ] && echo corpus || echo body).incoming_md5
        echo "$key $1 $(md5sum <"$data/$f.out" | cut -c1-32)" \
            "$(awk -v k="$key" '$1 == k {print $2}' tests/data/corpus_hashes.txt)"
    done >>"$results/file_hashes.txt"
}
: >"$results/native.txt"
: >"$results/wine.txt"
: >"$results/file_hashes.txt"
for round in 1 2 3; do
    "$build/bench/bench_translate" -n "$runs" -l native "$data/body.msg" "$data/headers.msg" |
        tee -a "$results/native.txt"
    [ $round = 1 ] && check_outputs native
    build/bench-win32/wine-run.sh build/bench-win32/bin/bench_translate.exe -n "$runs" -l wine \
        "$(winpath "$data/body.msg")" "$(winpath "$data/headers.msg")" | tr -d '\r' |
        tee -a "$results/wine.txt"
    [ $round = 1 ] && check_outputs wine
done
rm -f "$data"/*.msg.out

echo "== mailboxes: one ems_translate_file call a message, in rounds alternating with copying the files"
# Natively and the DLL under Wine, with the subject box (the defaults) and without it.
out=$data/mailbox-out
mkdir -p "$out"
: >"$results/mailbox.txt"
mailbox() {  # kind rounds
    local box=$data/mailbox-$1
    "$build/bench/mailbox_bench" -r "$2" -l "native $1" "$box" "$out" | tee -a "$results/mailbox.txt"
    for b in 0 1; do
        build/bench-win32/wine-run.sh build/bench-win32/bin/mailbox_bench.exe -r "$2" -b $b \
            -l "wine $1" "$(winpath "$box")" "$(winpath "$out")" | tr -d '\r' |
            tee -a "$results/mailbox.txt"
    done
}
mailbox ordinary 5
mailbox large 3
stat -c %s build/bench-win32/bin/Larkspindle.dll >"$results/dll_size.txt"

echo
python3 bench/report.py "$results" | tee "$results/table.txt"
