#!/bin/sh
# The document opener of the conformance suite on the Linux host
# ($ZEVUPDATE_OPEN, which gets the file's Linux path): it "opens" a file by
# copying it to its own name plus ".opened", where the case reads it back.
exec cp -- "$1" "$1.opened"
