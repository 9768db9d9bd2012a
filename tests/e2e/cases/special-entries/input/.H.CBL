       PROGRAM-ID. HIDDEN.
       PROCEDURE DIVISION.
           STOP RUN.
           STOP RUN.
