       IDENTIFICATION DIVISION.
       PROGRAM-ID. RPT.
       PROCEDURE DIVISION.
           PERFORM P1.
           GOBACK.
       P1.
           DISPLAY 'R'.
           IF A = B MOVE X TO Y.
