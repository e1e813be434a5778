"""What the end-to-end tests, the Windows tests and the measurement scripts share, each thing once:

- bank: the countries and capitals the quiz asks;
- pty_program: a program on a pseudo-terminal of its own, and the bytes it writes there;
- process: a process's figures (CPU time, wake-ups, memory, writes) from /proc and GNU time;
- targets: the one table of the measurements' targets, and the report of figures against it;
- terminal: a real terminal (a tmux pane) and the quiz's screen in it.

A test in tests/e2e imports this package as it stands, since Python puts a script's own folder first
on its path. Any other script puts tests/e2e first on the path, found from its own real location
(so that a link to the script still finds it), and imports nothing else from there; from scripts/:

    sys.path.insert(0, os.path.join(os.path.dirname(os.path.realpath(__file__)), "..", "tests", "e2e"))
"""
