       PROGRAM-ID. AA1.
       PROCEDURE DIVISION.
           PERFORM P1
           STOP RUN.
       P1.
           EXIT.
