#!/usr/bin/env python3
"""Plays capital-quiz from the other end of two pipes, answering every question it can.

    pipe_player.py ROUNDS capital-quiz [OPTION...]

It prints what the quiz writes, and closes the quiz's input at the end of round ROUNDS, which
ends the quiz. After "Press a key to play again" it sends a lone line end, which the quiz takes as
the answer to the next round's first question: so it does not answer the question it then reads,
and answers the ones after it.
"""
import subprocess
import sys

CAPITALS = {"Argentina": "Buenos Aires", "Bolivia": "La Paz", "Brazil": "Brasilia", "Chile": "Santiago",
            "Colombia": "Bogota", "Ecuador": "Quito", "Guyana": "Georgetown", "Paraguay": "Asuncion",
            "Peru": "Lima", "Suriname": "Paramaribo", "Uruguay": "Montevideo", "Venezuela": "Caracas"}
QUESTION = "Name the capital of "

rounds, command = int(sys.argv[1]), sys.argv[2:]
quiz = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)


def send(text):
    if not quiz.stdin.closed:
        quiz.stdin.write(text + "\n")
        quiz.stdin.flush()


line_end_sent = False  # a line end sent at "Press a key to play again" that no question took yet
for line in quiz.stdout:
    line = line.rstrip("\n")
    print(line, flush=True)
    if line.startswith(QUESTION):
        if line_end_sent:
            line_end_sent = False  # the quiz took the line end as this question's answer
        else:
            send(CAPITALS.get(line[len(QUESTION):], "?"))
    elif line == "Study round over!":
        rounds -= 1
    elif line == "Press a key to play again":
        if rounds == 0:
            quiz.stdin.close()  # the end of the input ends the quiz at this wait
        elif not line_end_sent:  # a round with no question leaves it for the next round
            send("")
            line_end_sent = True
sys.exit(quiz.wait())
