#!/bin/sh
# Fails unless the program imports only DLLs that every Windows has, and not user32.dll: a console
# program that loads it is no longer sent the log-off and shut-down events.
# Usage: system_dlls.sh OBJDUMP PROGRAM.exe
set -eu
imports=$("$1" -p "$2" | sed -n 's/^[[:space:]]*DLL Name: //p')
echo "$imports"
[ -n "$imports" ] || exit 1
for dll in $imports; do
  case $(echo "$dll" | tr '[:upper:]' '[:lower:]') in
  kernel32.dll | msvcrt.dll) ;;
  advapi32.dll) ;; # the stack protector's random guard value (MinGW-w64's libssp)
  *)
    echo "not a system DLL of a console program: $dll" >&2
    exit 1
    ;;
  esac
done
