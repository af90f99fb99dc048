# Reads the XML results that GoogleTest programs wrote (GTEST_OUTPUT=xml:DIR/,
# one file a run, named after the program) and names each case that a
# program skipped (GTEST_SKIP), one line per case:
#   PROGRAM SUITE.CASE: REASON
# REASON is the skip's message on one line, "no reason given" when it has
# none. A program run a second time writes PROGRAM_1.xml, PROGRAM_2.xml, ...:
# such a file counts for PROGRAM when PROGRAM.xml is among the files read,
# and a case skipped in more than one run of a program is named once.
#
# GoogleTest writes each case as
#   <testcase name="CASE" ... result="skipped" ... classname="SUITE">
#     <skipped message="FILE:LINE&#x0A;REASON"><![CDATA[...]]></skipped>
# with the message's markup characters and line ends as character entities.

function attribute(line, name,    value) {
    if (!match(line, " " name "=\"[^\"]*\"")) return ""
    value = substr(line, RSTART + length(name) + 3, RLENGTH - length(name) - 4)
    return value
}

function plain(text) {
    gsub(/&#x0[AaDd];/, " ", text)
    gsub(/&#x09;/, " ", text)
    gsub(/&lt;/, "<", text)
    gsub(/&gt;/, ">", text)
    gsub(/&quot;/, "\"", text)
    gsub(/&apos;/, "'", text)
    gsub(/&amp;/, "\\&", text)
    gsub(/  +/, " ", text)
    sub(/^ +/, "", text)
    sub(/ +$/, "", text)
    return text
}

function baseName(path) {
    sub(/^.*\//, "", path)
    sub(/\.xml$/, "", path)
    return path
}

function flush(    line) {
    if (pending == "") return
    line = pending ": " (reason == "" ? "no reason given" : reason)
    if (!(line in named)) print line
    named[line] = 1
    pending = ""
}

BEGIN {
    for (i = 1; i < ARGC; i++) given[baseName(ARGV[i])] = 1
}

FNR == 1 {
    flush()
    program = baseName(FILENAME)
    if (match(program, /_[0-9]+$/) && (substr(program, 1, RSTART - 1) in given))
        program = substr(program, 1, RSTART - 1)
}

/<testcase / {
    flush()
    if (attribute($0, "result") == "skipped") {
        pending = program " " attribute($0, "classname") "." attribute($0, "name")
        reason = ""
    }
    next
}

/<skipped message="/ && pending != "" {
    reason = attribute($0, "message")
    # The message starts with the place of the skip, FILE:LINE, on a line of
    # its own.
    if (match(reason, /^[^&]*:[0-9]+&#x0A;/)) reason = substr(reason, RLENGTH + 1)
    reason = plain(reason)
    next
}

/<\/testcase>/ { flush() }

END { flush() }
