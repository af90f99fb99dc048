# Reads what `ctest --output-on-failure` printed and names, for each test
# program that did not pass, its failed GoogleTest cases: one line per case,
#   PROGRAM (HOW): SUITE.CASE
# and for a program that ended inside a case (a crash, an abort, a timeout)
#   PROGRAM (HOW): ended inside SUITE.CASE
# A program whose output names no case gets one line, "PROGRAM (HOW)".
# Programs that did not run (Skipped, Disabled) are left to the caller.
#
# ctest prints a failed program's output right after its result line
# ("3/60 Test #3: name ....***Failed  1.20 sec"), up to the next line of its
# own ("Start", the next result, or the closing summary).

function flush(    i, named) {
    if (prog == "") return
    named = 0
    for (i = 1; i <= nfailed; i++) {
        print prog " (" how "): " failed[i]
        named = 1
    }
    if (running != "") {
        print prog " (" how "): ended inside " running
        named = 1
    }
    if (!named) print prog " (" how ")"
    prog = ""
}

function ctestLine() {
    return $0 ~ /^ *Start +[0-9]+: / || $0 ~ /^ *[0-9]+\/[0-9]+ +Test +#[0-9]+: / ||
           $0 ~ /tests passed, [0-9]+ tests failed out of/ || $0 ~ /^The following tests/
}

{
    if (ctestLine()) {
        flush()
        if ($0 ~ /^ *[0-9]+\/[0-9]+ +Test +#[0-9]+: / && $0 ~ /\*\*\*/ && $0 !~ /\*\*\*(Skipped|Not Run \(Disabled\))/) {
            line = $0
            sub(/^ *[0-9]+\/[0-9]+ +Test +#[0-9]+: /, "", line)
            prog = line
            sub(/ .*/, "", prog)
            # How it ended, in ctest's words: those before the stars when
            # there are some ("Subprocess aborted***Exception:"), else those
            # after them ("***Failed", "***Timeout", "***Exception: SegFault").
            how = line
            sub(/^[^ ]* \.* */, "", how)
            if (how ~ /^[^*]/) {
                sub(/\*\*\*.*$/, "", how)
            } else {
                sub(/^\*\*\*(Exception: )?/, "", how)
                sub(/ *[0-9.]+ sec.*$/, "", how)
            }
            nfailed = 0
            running = ""
            delete seen
        }
        next
    }
    if (prog == "") next
    if ($0 ~ /^\[ RUN      \] /) {
        running = substr($0, 14)
        next
    }
    if ($0 ~ /^\[       OK \] /) {
        running = ""
        next
    }
    if ($0 ~ /^\[  FAILED  \] [^ ]+\.[^ ]+/) {
        name = substr($0, 14)
        sub(/[ ,].*$/, "", name)
        running = ""
        if (!(name in seen)) {
            seen[name] = 1
            failed[++nfailed] = name
        }
    }
}

END { flush() }
