       >>SOURCE FORMAT VARIABLE
       IDENTIFICATION DIVISION.
       PROGRAM-ID. VARPGM.
       PROCEDURE DIVISION.
           DISPLAY "PAST SEVENTY-TWO:                               " "SEEN".
           STOP RUN.
