# Sourced by the scripts in this folder: how much to run at once, and a quiet way to
# run one step.

# JOBS=N limits the parallel work of every script (builds, ctest -j, xargs -P, the
# fuzzers running side by side); the default is every core.
jobs=${JOBS:-$(nproc)}
case $jobs in
    "" | *[!0-9]* | 0)
        echo "JOBS must be a positive whole number, not '$jobs'" >&2
        exit 2
        ;;
esac

# quietly LOG WHAT COMMAND...: prints WHAT as one line, appends the command's output
# to LOG, and when the command fails prints LOG's last lines and stops the script.
quietly() {
    local log=$1 what=$2
    shift 2
    echo "$what"
    mkdir -p "$(dirname "$log")"
    if ! "$@" >>"$log" 2>&1; then
        echo "failed: $what; the last lines of $log:" >&2
        tail -n 25 "$log" >&2
        exit 1
    fi
}
