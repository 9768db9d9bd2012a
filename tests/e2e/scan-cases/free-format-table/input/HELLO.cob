IDENTIFICATION DIVISION.
PROGRAM-ID. FREEHELLO.
*> a comment line
PROCEDURE DIVISION.
    DISPLAY "HELLO". *> a comment after code
        *> an indented comment
    COPY FREEREC.
    STOP RUN.
