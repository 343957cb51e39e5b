"""Runs a program and writes how it ended: "exit N" for an exit status, "signal N" for a signal.

A shell's $? gives 128 + N for both a signal N and an exit status of 128 + N; a crash is a
signal. Usage: report_end.py OUTCOME_FILE PROGRAM [ARGUMENT...]; the program's process id is
written to OUTCOME_FILE.pid as soon as it runs.
"""
import os
import sys

outcome = sys.argv[1]
child = os.fork()
if child == 0:
    os.execv(sys.argv[2], sys.argv[2:])
with open(outcome + ".pid", "w") as pid_file:
    pid_file.write(str(child))
_, status = os.waitpid(child, 0)
with open(outcome, "w") as result:
    result.write(f"signal {os.WTERMSIG(status)}" if os.WIFSIGNALED(status) else f"exit {os.WEXITSTATUS(status)}")
